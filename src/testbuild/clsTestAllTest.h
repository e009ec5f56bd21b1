// clsTestAllTest: the question index (table AllTest) — the question lists of
// favourites, starred questions and keyword matches, the styles of a chapter,
// and the learner's marks on each question (tested count, right/wrong, star,
// favourite).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "shell/dtTest.h"
#include "storage/clsLanBs_Main.h"

/// One instance per task, each with its own connection (Globe must exist).
/// A SbjID of 0 or less means all subjects; pages are 1-based. Database
/// errors propagate unchanged.
class TTestAllTest : public TLanBs_Main {
 public:
  int CountFavTests(int SbjID);
  int CountStarTests(int SbjID);
  /// "全部试题" (SbjID -1) followed by the subjects having favourites (by SbjID).
  TTestSubjectArr GetFavSubjects();
  /// "全部试题" (SbjID -1) followed by the subjects having starred questions.
  TTestSubjectArr GetStarSubjects();
  /// One page of favourites ordered by StyleID, AllTestID; No counts across
  /// pages from 1. Reports progress "正在执行..." per row.
  TFavTestArr GetFavTestPage(int Page, int PageSize, int SbjID);
  TFavTestArr GetStarTestPage(int Page, int PageSize, int SbjID);

  /// One question that matches a keyword.
  struct TKeywordMatch {
    int AllTestID = 0;
    int StyleID = 0;
    int TableID = 0;
    int SbjID = 0;
  };
  using TKeywordMatchArr = std::vector<TKeywordMatch>;

  /// Every question matching KeyWord within SbjIDs, ordered by StyleID, then
  /// AllTestID: what the union of BuildKeywordUnionSQL lists, in one pass over
  /// the bank. A bank with the keyword index (clsKeywordIndex) is searched
  /// through it, any other by the plain query; both give the same rows. A
  /// style of an unknown type aborts as BuildKeywordUnionSQL does.
  TKeywordMatchArr FindKeywordMatches(const std::string& KeyWord, const std::string& SbjIDs);
  /// The query FindKeywordMatches runs on a bank with the keyword index: the
  /// folded keyword is bound as ?1. The index is its outer loop, so only the
  /// matching questions are looked up in AllTest.
  static std::string KeywordIndexSQL(const std::string& SbjIDs);
  /// The matches whose SbjID is in SbjIDs ("" keeps all).
  static TKeywordMatchArr MatchesOfSubjects(const TKeywordMatchArr& Matches, const std::string& SbjIDs);
  /// "全部试题" and the subjects having matches, by SbjID, named by the
  /// subject catalogue.
  static TTestSubjectArr SubjectsOfMatches(const TKeywordMatchArr& Matches);
  /// One page of Matches as list rows (titles read per row).
  TFavTestArr MatchPage(const TKeywordMatchArr& Matches, int Page, int PageSize);

  /// SbjIDs is "" (all subjects), one SbjID, or several joined by ",".
  /// Not empty: "全部试题" and the listed subjects (the keyword is not used);
  /// empty: "全部试题" and the subjects having matches.
  TTestSubjectArr GetKeywordSubjects(const std::string& KeyWord, const std::string& SbjIDs);
  /// "全部试题" and the listed subjects of a SbjID list text (not empty).
  TTestSubjectArr ListedSubjects(const std::string& SbjIDs);
  /// Matching questions; a group whose several items match counts once.
  int CountKeywordTests(const std::string& KeyWord, const std::string& SbjIDs);
  TFavTestArr GetKeywordTestPage(int Page, int PageSize, const std::string& SbjIDs, const std::string& KeyWord);
  /// Head + " UNION " + head ... over every style, each with its type's
  /// keyword template; "" when there is no style. The keyword reaches the
  /// SQL only through QuoteSQL. A style of an unknown type aborts with
  /// "不能处理ATestStyleType=%d的情况".
  std::string BuildKeywordUnionSQL(const std::string& Head, const std::string& SbjIDs, const std::string& KeyWord);

  /// The stem (group stem for A3TEST, "B型题" for BTEST) of a question, ""
  /// when the row is missing. Untrimmed. An unknown type aborts with
  /// "无法处理ATestStyleType=%d的情况。".
  std::string GetTestTitle(int TableID, int StyleType);

  /// IsRight per question from the summed Score/UserScore of its replies:
  /// right when UserScore*100/Score > 49.0. One transaction; rolled back and
  /// passed on on error. A question whose summed Score is 0 has no rate and
  /// keeps its mark.
  void UpdateRightMarks(const TTestUserReplyArr& Replies);
  /// TestedNum + 1 for every question with an answered reply (not "" and not
  /// a lone NUL); a group counts once. One transaction.
  void IncTestedNum(const TTestUserReplyArr& Replies);
  void SetIsRight(int AllTestID, bool IsRight);
  /// 0 when the row is missing.
  uint8_t GetStar(int AllTestID);
  void SetStar(int AllTestID, uint8_t Star);
  void AddFav(int AllTestID) { SetFav(AllTestID, true); }
  void RemoveFav(int AllTestID) { SetFav(AllTestID, false); }
  void SetFav(int AllTestID, bool IsFav);

  /// The marks a learner sets on a question.
  struct TQuestionMarks {
    bool IsFav = false;
    uint8_t Star = 0;
  };
  /// The marks of each question of AllTestIDs that exists (a missing row is
  /// left out; an IsFav other than "TRUE", in any case, counts as not a
  /// favourite). Ids repeated count once.
  std::map<int, TQuestionMarks> GetMarks(const std::vector<int>& AllTestIDs);
  /// Appends the chapter's StyleIDs in ascending order; with no question the
  /// array is left as it was.
  void GetChapterStyleIDs(int CptID, TStyleIDArr& StyleIDs);

 private:
  int CountOf(const std::string& SQL);
  TTestSubjectArr SubjectsOf(const std::string& SQL);
  TFavTestArr ReadTestPage(const std::string& SQL, int Page, int PageSize);
  /// Rows of (AllTestID, StyleID, TableID) as list rows numbered from
  /// (Page-1)*PageSize+1, titles read per row.
  TFavTestArr ListRows(const std::vector<TKeywordMatch>& Rows, int Page, int PageSize);
};
