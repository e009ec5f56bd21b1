// Tests of reading zip archives: members come back as written, and every
// kind of broken or hostile archive is refused with a fault in Chinese
// rather than read.
#include "bank/clsZipArchive.h"

#include <gtest/gtest.h>

#include "bank/ZipTestHelpers.h"

TEST(ZipArchiveTest, ReadsItsMembersBack) {
  const std::string big(300000, 'x');  // more than one read of the buffer
  TZipArchive zip(MakeZip({{"word/document.xml", "<w:document/>"}, {"中文/名.txt", "题"}, {"big", big}, {"empty", ""}}),
                  "Word");
  EXPECT_TRUE(zip.Has("word/document.xml"));
  EXPECT_FALSE(zip.Has("word/Document.xml"));
  EXPECT_EQ(zip.Read("word/document.xml"), "<w:document/>");
  EXPECT_EQ(zip.Read("中文/名.txt"), "题");
  EXPECT_EQ(zip.Read("big"), big);
  EXPECT_EQ(zip.Read("empty"), "");
}

// What goes wrong, and the words its fault must hold.
struct THostileZip {
  const char* Name;
  std::function<std::string()> Bytes;
  const char* Member;  // read after opening; nullptr: the open itself must fail
  const char* Fault;
};

TEST(ZipArchiveTest, RefusesBrokenAndHostileArchives) {
  const std::string text(2000, 't');
  const std::string good = MakeZip({{"a.xml", text}, {"b.xml", "<b/>"}});
  const THostileZip cases[] = {
      {"not a zip", [] { return std::string("题型,科目\n单选题,内科\n"); }, nullptr,
       "不是有效的Word文件：它不是Word保存的"},
      {"empty file", [] { return std::string(); }, nullptr, "不是有效的Word文件：文件是空的"},
      {"cut off", [&] { return good.substr(0, good.size() / 2); }, nullptr, "不是有效的Word文件"},
      {"no such member", [&] { return good; }, "c.xml", "缺少其中的c.xml"},
      {"declares more than the limit",
       [&] {
         std::string z = good;
         PatchZipSize(z, "a.xml", 65u << 20);
         return z;
       },
       "a.xml", "其中的a.xml解压后超过64 MiB"},
      {"inflates to more than it declares",
       [&] {
         std::string z = good;
         PatchZipSize(z, "a.xml", 100);
         return z;
       },
       "a.xml", "a.xml已损坏"},
      {"wrong CRC",
       [&] {
         std::string z = good;
         PatchZipCrc(z, "a.xml", 0x12345678);
         return z;
       },
       "a.xml", "a.xml已损坏"},
  };
  for (const auto& c : cases) {
    try {
      TZipArchive zip(c.Bytes(), "Word");
      if (!c.Member) {
        ADD_FAILURE() << c.Name << ": opened";
        continue;
      }
      zip.Read(c.Member);
      ADD_FAILURE() << c.Name << ": read";
    } catch (const EZipFault& e) {
      EXPECT_NE(std::string(e.what()).find(c.Fault), std::string::npos) << c.Name << ": " << e.what();
    }
  }
}

TEST(ZipArchiveTest, LimitsTheMembersAndWhatOneInflatesTo) {
  TZipLimits limits;
  limits.MaxMembers = 3;
  limits.MaxMemberBytes = 1000;
  // A member of a lying archive may claim less than it holds: the read stops
  // at the limit all the same, before the size check at its end.
  std::string liar = MakeZip({{"a", std::string(5000, 'a')}});
  PatchZipSize(liar, "a", 10);
  EXPECT_THROW(TZipArchive(MakeZip({{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}}), "Excel", limits), EZipFault);
  EXPECT_NO_THROW(TZipArchive(MakeZip({{"1", ""}, {"2", ""}, {"3", ""}}), "Excel", limits));
  TZipArchive zip(MakeZip({{"fits", std::string(1000, 'f')}, {"over", std::string(1001, 'o')}}), "Excel", limits);
  EXPECT_EQ(zip.Read("fits").size(), 1000u);
  try {
    zip.Read("over");
    ADD_FAILURE() << "read";
  } catch (const EZipFault& e) {
    EXPECT_NE(std::string(e.what()).find("不是有效的Excel文件"), std::string::npos) << e.what();
  }
  EXPECT_THROW(TZipArchive(liar, "Excel", limits).Read("a"), EZipFault);
}
