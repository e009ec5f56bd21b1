// clsBankSynth: generated banks.
#include "bank/clsBankSynth.h"

#include <algorithm>
#include <random>

#include "bank/clsBankWriter.h"

// Common characters of exam texts, so that generated pages look and wrap like
// real ones and keyword searches find a realistic share of questions.
static const char* const SynthChars[] = {
    "的", "是", "在", "和", "了", "有", "为", "中", "对", "下", "列", "关", "于", "病", "人", "患", "者", "护",
    "理", "治", "疗", "临", "床", "表", "现", "诊", "断", "最", "常", "见", "正", "确", "错", "误", "说", "法",
    "检", "查", "结", "果", "原", "因", "系", "统", "功", "能", "数", "据", "结", "构", "算", "法", "程", "序",
    "设", "计", "网", "络", "协", "议", "存", "储", "器", "进", "程", "线", "程", "内", "核", "调", "度", "管",
    "控", "制", "方", "式", "特", "点", "作", "用", "机", "制", "主", "要", "基", "本", "概", "念", "性", "质",
    "方", "案", "过", "程", "标", "准", "规", "范", "资", "源", "分", "配", "时", "间", "空", "复", "杂", "度",
    "选", "择", "判", "定", "处", "置", "措", "施", "首", "先", "应", "当", "可", "以", "不", "能", "需", "要",
    "一", "二", "三", "个", "种", "项", "次", "年", "月", "日", "岁", "男", "女", "体", "温", "血", "压", "心",
    "肺", "肝", "肾", "胃", "脑", "症", "状", "体", "征", "药", "物", "剂", "量", "反", "应", "安", "全", "风",
    "险", "评", "估", "计", "划", "实", "施", "效", "果", "观", "察", "记", "录", "报", "告", "模", "型", "对",
    "象", "类", "继", "承", "接", "口", "关", "系", "表", "达", "式", "变", "量", "函", "数", "参", "数", "返",
    "回", "值", "地", "址", "指", "针", "队", "列", "栈", "树", "图", "排", "序", "查", "找", "索", "引", "事",
    "务", "并", "发", "锁", "日", "志", "恢", "复", "测", "试", "需", "求", "分", "析", "维", "护", "项", "目"};
// Each list's position gives its ID from 1 upward, so 历年真题 is SrcID 1.
static const char* const SynthSources[] = {"历年真题", "模拟试题", "精选习题"};
static const char* const SynthSubjects[] = {"基础知识",   "相关专业知识", "专业知识", "专业实践能力",
                                            "计算机系统", "程序设计",     "软件工程", "数据库技术"};
static const char* const SynthNumerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

class TBankSynthText {
 public:
  // Every random choice below draws from this one generator in a fixed order, so a seed replays
  // the same sequence of draws and therefore the same bank.
  explicit TBankSynthText(uint32_t seed) : rng_(seed) {}

  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  // Draws 1..100, so Chance(8) is true for 8 of the 100 values; Chance(100) is always true and
  // Chance(0) never.
  bool Chance(int percent) { return Int(1, 100) <= percent; }

  // A run of characters with a comma now and then, ending with End.
  std::string Sentence(int lo, int hi, const char* end = "") {
    std::string s;
    int n = Int(lo, hi);
    constexpr int pool = sizeof(SynthChars) / sizeof(SynthChars[0]);
    for (int i = 0; i < n; ++i) {
      s += SynthChars[Int(0, pool - 1)];
      // Commas fall only after the fifth character and before the last three, so a sentence never
      // starts or ends with one. For n=10, a comma may follow i=4, 5 or 6.
      if (i > 3 && i + 3 < n && Chance(8)) s += "，";
    }
    return s + end;
  }

 private:
  std::mt19937 rng_;
};

static void FillOptions(TBankSynthText& t, std::string options[], int count) {
  // Options at or beyond count stay empty, and the writer's option count counts only filled ones.
  for (int o = 0; o < count; ++o) options[o] = t.Sentence(2, 14);
}

// Ascending distinct letters among the first Count options, at least two.
static std::string SomeLetters(TBankSynthText& t, int count) {
  std::string letters;
  // Letters are appended in index order, so they come out ascending and without repeats.
  for (int o = 0; o < count; ++o)
    if (t.Chance(50)) letters += char('A' + o);
  // Redraws the whole set at 60% until at least two letters are picked, giving a multiple-choice
  // answer more than one letter.
  while (letters.size() < 2) {
    letters.clear();
    for (int o = 0; o < count; ++o)
      if (t.Chance(60)) letters += char('A' + o);
  }
  return letters;
}

static TBankQuestion MakeQuestion(TBankSynthText& t, const TBankStyleRec& style) {
  TBankQuestion q;
  q.StyleID = style.StyleID;
  q.Type = style.Type;
  switch (style.Type) {
    case ATEST: {
      // 85% of single-choice questions get five options, the rest four; the answer is one letter
      // among those filled.
      int n = t.Chance(85) ? 5 : 4;
      q.Q = t.Sentence(12, 60, "是");
      FillOptions(t, q.Options, n);
      q.Answer = std::string(1, char('A' + t.Int(0, n - 1)));
      break;
    }
    case XTEST: {
      // One multiple-choice question in five gets six options (A..F).
      int n = t.Chance(80) ? 5 : 6;
      q.Q = t.Sentence(12, 50, "（多选）");
      FillOptions(t, q.Options, n);
      q.Answer = SomeLetters(t, n);
      break;
    }
    case PDTEST:
      q.Q = t.Sentence(15, 50, "。");
      // True/false questions always use these two options, so the answer is A or B.
      q.Options[0] = "正确";
      q.Options[1] = "错误";
      q.Answer = t.Chance(50) ? "A" : "B";
      break;
    case TKTEST:
      // The blank marks sit between two sentences, so they fall mid-stem.
      q.Q = t.Sentence(10, 30, "＿＿＿＿") + t.Sentence(2, 10, "。");
      q.Answer = t.Sentence(2, 6);
      break;
    case JDTEST:
      q.Q = "简述" + t.Sentence(8, 24, "。");
      // The model answer is two sentences joined by CRLF.
      q.Answer = t.Sentence(40, 160, "。") + "\r\n" + t.Sentence(20, 80, "。");
      break;
    case A3TEST: {
      // The shared case goes in Case; the group's own Q stays empty.
      q.Case = t.Sentence(60, 200, "。");
      int items = t.Int(2, 5);
      for (int i = 0; i < items; ++i) {
        TBankItem it;
        // Every A3 item has exactly five options and a one-letter answer among A..E.
        int n = 5;
        it.Q = t.Sentence(8, 30, "是");
        FillOptions(t, it.Options, n);
        it.Answer = std::string(1, char('A' + t.Int(0, n - 1)));
        q.Items.push_back(std::move(it));
      }
      break;
    }
    case BTEST: {
      // Only 30% of B groups get a heading. Items have no options of their own; their answers
      // point into the five shared options.
      if (t.Chance(30)) q.Q = t.Sentence(6, 16);
      FillOptions(t, q.Options, 5);
      int items = t.Int(2, 5);
      for (int i = 0; i < items; ++i) {
        TBankItem it;
        it.Q = t.Sentence(8, 30);
        it.Answer = std::string(1, char('A' + t.Int(0, 4)));
        q.Items.push_back(std::move(it));
      }
      break;
    }
  }
  // The explanation is drawn for the question or group only; items never get one.
  if (t.Chance(70)) q.Explain = t.Sentence(20, 120, "。");
  return q;
}

TBankSourceData MakeSynthBank(const TBankSynthOptions& Options) {
  TBankSynthText t(Options.Seed);
  TBankSourceData bank;
  bank.AppInfo = {"知行题苑·合成题库",
                  "LorvaneSynth",
                  "合成版",
                  "1.0",
                  "http://127.0.0.1:8765/report",
                  "support@example.invalid",
                  "http://www.example.invalid/"};
  // IDs restart at 1 for every list.
  int id = 0;
  for (const char* s : SynthSources) bank.Sources.push_back({++id, s});
  id = 0;
  for (const char* s : SynthSubjects) bank.Subjects.push_back({++id, s, true});

  struct TStyleSpec {
    const char* Name;
    ATestStyleType Type;
    double Score;
    int Weight;  // share of the questions, in percent
  };
  // The weights add up to 100, so any pick from 1..100 lands on a style. Styles are pushed in this
  // order, so bank.Styles[i] matches specs[i].
  static const TStyleSpec specs[] = {{"A1型题（单句型最佳选择题）", ATEST, 1, 30},
                                     {"A2型题（病历摘要型最佳选择题）", ATEST, 1, 12},
                                     {"多项选择题", XTEST, 2, 12},
                                     {"判断题", PDTEST, 1, 10},
                                     {"填空题", TKTEST, 1, 8},
                                     {"简答题", JDTEST, 5, 6},
                                     {"A3型题（病例组型最佳选择题）", A3TEST, 1, 11},
                                     {"B型题（标准配伍题）", BTEST, 1, 11}};
  id = 0;
  for (const auto& s : specs)
    bank.Styles.push_back({++id, s.Name, s.Type, s.Score, "本题型说明：" + t.Sentence(20, 60, "。")});

  // A negative count is treated as zero.
  int questions = std::max(0, Options.Questions);
  // One chapter per 250 questions, never fewer than 4: 1000 questions give 4 chapters, 2000 give
  // 8.
  int chapters = std::max(4, questions / 250);
  for (int c = 0; c < chapters; ++c) {
    TBankChapterRec ch;
    ch.CptID = c + 1;
    // SrcID cycles 1,2,3 per chapter. SbjID advances every three chapters and wraps after 8:
    // chapters 0-2 get subject 1, chapters 3-5 subject 2.
    ch.SrcID = 1 + c % 3;
    ch.SbjID = 1 + (c / 3) % 8;
    // The numerals repeat after ten, so the eleventh chapter is again titled 第一章.
    ch.Chapter = "第" + std::string(SynthNumerals[c % 10]) + "章 " + t.Sentence(4, 10);
    bank.Chapters.push_back(std::move(ch));
  }
  for (int i = 0; i < questions; ++i) {
    int pick = t.Int(1, 100), style = 0;
    // Walks the running sum of weights. For pick=45: acc=30, then 42 (style 1), then 54 (style 2),
    // where it stops, giving 多项选择题.
    for (int acc = specs[0].Weight; pick > acc; acc += specs[++style].Weight) {
    }
    // i*chapters/questions fills chapters in contiguous, even blocks: with 1000 questions and 4
    // chapters, questions 0-249 go to chapter 0. The size_t product keeps large counts from
    // overflowing.
    bank.Chapters[static_cast<size_t>(i) * chapters / std::max(1, questions)].Questions.push_back(
        MakeQuestion(t, bank.Styles[style]));
  }

  bank.Infos = {{"001", "考试大纲", "<p>" + t.Sentence(100, 300, "。") + "</p>"},
                {"001001", "考试科目", "<p>" + t.Sentence(100, 300, "。") + "</p>"},
                {"002", "复习指导", "<p>" + t.Sentence(100, 300, "。") + "</p>"}};
  return bank;
}

void WriteSynthBank(const std::string& OutDb, const TBankSynthOptions& Options) {
  // Lock is passed through, so an unlocked bank can be generated too.
  WriteBankFile(MakeSynthBank(Options), OutDb, Options.Lock);
}
