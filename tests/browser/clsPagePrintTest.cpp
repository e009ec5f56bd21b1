// Tests of printing a page to PDF with Chromium: the command, and a real
// print when a Chromium is installed.
#include "browser/clsPagePrint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "browser/clsBrowserLaunch.h"
#include "support/TestNet.h"
#include "support/FixtureBank.h"
#include "platform/clsPlatformFile.h"

// The expected command prints headless with a profile folder of its own and first-run, background
// networking, component update and sync turned off. The page path becomes a file URL: the space is
// written as %20 and each UTF-8 byte of the non-ASCII file name is percent-encoded.
TEST(PdfPrintCommandTest, HeadlessWithItsOwnProfileAndTheSandboxOnlyForUsers) {
  EXPECT_EQ(PdfPrintCommand("/usr/bin/chromium", "/tmp/p 1/题.html", "/tmp/o.pdf", "/tmp/prof", false),
            (std::vector<std::string>{"/usr/bin/chromium", "--headless", "--disable-gpu", "--no-first-run",
                                      "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                      "--no-pdf-header-footer", "--user-data-dir=/tmp/prof",
                                      "--print-to-pdf=/tmp/o.pdf", "file:///tmp/p%201/%E9%A2%98.html"}));
  // When the last argument is true, "--no-sandbox" is expected at index 3, straight after
  // "--disable-gpu", which pushes the remaining switches one place along.
  const auto root = PdfPrintCommand("/usr/bin/chromium", "/tmp/p.html", "/tmp/o.pdf", "/tmp/prof", true);
  EXPECT_EQ(root[3], "--no-sandbox");
}

TEST(PrintPageToPdfTest, WritesAPdfOfThePage) {
  const char* path = std::getenv("PATH");
  // An unset PATH is searched as an empty one, which finds nothing, so the test is skipped.
  if (FindChromiums(path ? path : "").empty()) GTEST_SKIP() << "no Chromium on PATH";
  TFixtureDir dir;
  const std::string pdf = dir.Path() + "工作单.pdf";
  // An empty return means success. The page text and the file name are non-ASCII, so such text and
  // paths must get through to Chromium.
  EXPECT_EQ(PrintPageToPdf("<html><body><h1>呼吸系统练习</h1><p>1．成人呼吸频率</p></body></html>", pdf), "");
  std::ifstream in(PlatformPath(pdf), std::ios::binary);
  // Only the first five bytes are read, because every PDF file starts with the "%PDF-" header.
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
}

TEST(PrintPageToPdfTest, WithoutChromiumItSaysSoAndWritesNothing) {
  TFixtureDir dir;
  const char* old = std::getenv("PATH");
  const std::string saved = old ? old : "";
  // PATH points at an empty fixture folder, so no Chromium can be found. It is restored before any
  // check, so a failing expectation cannot leave it changed for later tests.
  SetTestEnv("PATH", dir.Path());
  const std::string why = PrintPageToPdf("<p>x</p>", dir.Path() + "o.pdf");
  SetTestEnv("PATH", saved);
  // The reason must contain the executable names from ChromiumNames(), so the user learns which
  // programs were looked for.
  EXPECT_NE(why.find("没有找到 " + ChromiumNames()), std::string::npos) << why;
  EXPECT_FALSE(std::ifstream(PlatformPath(dir.Path() + "o.pdf")).good());
}
