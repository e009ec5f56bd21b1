// clsCreateTest_GetHTMLID: the element names of a test page. Every answerable
// element is named ID_<AllTestID>_<ChildTableName>_<ChildTableID>_<StyleID>
// plus a suffix; scoring splits the names back at "_", so none of the parts
// may contain an underscore (the child table names are program constants).
#pragma once

#include <string>

#include "shell/dtTest.h"

class TCreateTest_GetHTMLID {
 public:
  /// "ID_12_NoChildTable_0_3" for AllTestID 12, no child rows, StyleID 3.
  std::string GetBaseID(const TItemNameInfoRec& Info) const;
  /// Name of the learner's answer input(s): base id + "_Reply".
  std::string GetReplyID(const TItemNameInfoRec& Info) const;
  /// Id of the show/hide caption: base id + "_ShowButton".
  std::string GetShowButtonID(const TItemNameInfoRec& Info) const;
  /// Name of the hidden correct-answer input and id of the hidden answer
  /// display: base id + "_Answer".
  std::string GetAnswerID(const TItemNameInfoRec& Info) const;
  /// Id of the span holding the numbered title, coloured after marking:
  /// base id + "_Color".
  std::string GetColorID(const TItemNameInfoRec& Info) const;
};
