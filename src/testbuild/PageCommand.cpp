// PageCommand: the "page" command line.
#include "testbuild/PageCommand.h"

#include <filesystem>
#include <iostream>

#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "testbuild/PageURL.h"
#include "testbuild/clsCreateTest_Chapter.h"
#include "testbuild/clsCreateTest_History.h"
#include "testbuild/clsCreateTest_RandTest.h"
#include "testbuild/clsWorksheet.h"

static const char* const PageUsage =
    "usage: lorvane page --chapter CPTID\n"
    "       lorvane page --history HISTORYID\n"
    "       lorvane page --exam STYLEID:COUNT[,STYLEID:COUNT...] [--range 0-4]\n"
    "       (each also takes --menu-url URL: the address of Menu/ in the page,\n"
    "        --pdf OUT.pdf: print a worksheet to a PDF file, and\n"
    "        --answers end|hidden: the worksheet's answers at the end or left out)\n";

// Every argument error ends here with exit code 2, after the reason and the full usage text.
static int Usage(const std::string& Why) {
  std::cerr << "lorvane page: " << Why << "\n" << PageUsage;
  return 2;
}

// "3:20,1:10" into the exam's styles; false on any malformed pair.
static bool ParseStyleNums(const std::string& Text, TStyleNumArr& StyleNums) {
  // Pairs are appended in the given order, so "3:20,1:10" gives style 3 with 20 questions, then
  // style 1 with 10. A pair without a colon or with a non-number fails the whole text. A count of
  // 0 is accepted, but a negative count is not.
  for (const std::string& Pair : SplitByChar(Text, ',')) {
    size_t Colon = Pair.find(':');
    if (Colon == std::string::npos) return false;
    TStyleNumRec R;
    if (!TryStrToInt(Pair.substr(0, Colon), R.StyleID) || !TryStrToInt(Pair.substr(Colon + 1), R.Count)) return false;
    if (R.Count < 0) return false;
    StyleNums.push_back(R);
  }
  return !StyleNums.empty();
}

int RunPageCommand(const std::vector<std::string>& args, const TPdfPrinter& PdfPrinter) {
  std::string Mode, Value, Range, MenuURL, Pdf, AnswersText;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& A = args[i];
    // Every option takes a value, so a last argument alone is reported as "missing value" before
    // its name is checked, even when the name is unknown.
    if (i + 1 >= args.size()) return Usage("missing value after " + A);
    if (A == "--chapter" || A == "--history" || A == "--exam") {
      // Only the mode may not be repeated. A repeated --range, --menu-url, --pdf or --answers
      // keeps its last value.
      if (!Mode.empty()) return Usage("give only one of --chapter, --history, --exam");
      Mode = A;
      Value = args[++i];
    } else if (A == "--range") {
      Range = args[++i];
    } else if (A == "--menu-url") {
      MenuURL = args[++i];
    } else if (A == "--pdf") {
      Pdf = args[++i];
    } else if (A == "--answers") {
      AnswersText = args[++i];
    } else {
      return Usage("unknown argument " + A);
    }
  }
  if (Mode.empty()) return Usage("nothing to print");
  TWorksheetAnswers Answers = TWorksheetAnswers::End;
  if (!AnswersText.empty() && !ParseWorksheetAnswers(AnswersText, Answers))
    return Usage("--answers wants end or hidden");
  // The browser that prints reads the page from a file, so the style sheet
  // and pictures must be reachable as files too.
  if (MenuURL.empty() && !Pdf.empty() && Globe) {
    std::error_code ec;
    MenuURL = FileURL(std::filesystem::absolute(Globe->MenuPath, ec).lexically_normal().string());
  }
  // The URL is process-wide and is read while the page is built, so it must be set before any
  // CreateTest call.
  if (!MenuURL.empty()) SetMenuURL(MenuURL);

  try {
    std::string Page;
    if (Mode == "--exam") {
      TSimulateExamRec Exam;
      if (!ParseStyleNums(Value, Exam.StyleNums)) return Usage("--exam wants STYLEID:COUNT pairs");
      if (!Range.empty()) {
        int R;
        // --range 0 stores 0 and leaves toTestRang clear. For example, --range 2 stores 2 and also
        // sets the toTestRang bit.
        if (!TryStrToInt(Range, R) || R < 0 || R > 4) return Usage("--range wants 0 to 4");
        Exam.TestRang = static_cast<uint8_t>(R);
        if (R != 0) Exam.Options |= toTestRang;
      }
      Page = TCreateTest_RandTest().CreateTest(Exam);
    } else {
      // --range is checked only for --exam, so with --chapter or --history it is an argument
      // error.
      if (!Range.empty()) return Usage("--range goes with --exam");
      int ID;
      if (!TryStrToInt(Value, ID)) return Usage(Mode + " wants a number");
      Page = Mode == "--chapter" ? TCreateTest_Chapter().CreateTest(ID) : TCreateTest_History().CreateTest(ID);
    }
    // A worksheet is made when either --pdf or --answers is given. With --answers alone, the
    // worksheet's HTML goes to standard output.
    if (!Pdf.empty() || !AnswersText.empty()) Page = MakeWorksheet(Page, Answers);
    if (!Pdf.empty()) {
      // An empty PdfPrinter counts as a failed print, with its own reason, and gives exit code 1.
      const std::string Why = PdfPrinter ? PdfPrinter(Page, Pdf) : std::string("no browser to print with");
      if (!Why.empty()) {
        std::cerr << "lorvane page: " << Pdf << ": " << Why << "\n";
        return 1;
      }
      return 0;
    }
    std::cout << Page;
    std::cout.flush();
    return 0;
  } catch (const EInfoAbort& E) {
    std::cerr << E.Message() << "\n";
    return 1;
  } catch (const std::exception& E) {
    std::cerr << "lorvane page: " << E.what() << "\n";
    return 1;
  }
}
