// clsFillInAnswer: how a fill-in question (填空题) keeps several accepted
// answers of its blank in its one answer text, shared by those who write
// banks (src/bank) and the marking (src/answer).
#pragma once

/// Between the accepted answers of a fill-in's blank: "four 或 4". It is
/// shown as it is wherever the answer is shown (the answer line of a page, the
/// notebook, exports), and a reply equal to any one of them scores. Blanks on
/// both sides keep "或" inside an answer ("或然率") text; several blanks of one
/// question are still written with their own separator ("甲，乙") and match
/// only whole.
inline constexpr const char* FillInAlternativeMark = " 或 ";
/// The mark as a page posts it back beside the reply: a browser posts each
/// blank as "+", and the posted form is read without turning them back.
inline constexpr const char* FillInAlternativePostedMark = "+或+";
