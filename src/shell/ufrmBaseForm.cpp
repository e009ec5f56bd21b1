// ufrmBaseForm: the size limit of every window.
#include "shell/ufrmBaseForm.h"

void CalcMaxFormSize(int ScreenWidth, int ScreenHeight, const TRect* TaskBar, int& MaxWidth, int& MaxHeight) {
  int w = ScreenWidth, h = ScreenHeight, l = 0, t = 0;
  if (TaskBar) {
    // Each edge is tested on its own: a bar that covers a whole side moves
    // exactly one of the four values, wherever it sits.
    if (TaskBar->Right < w) l = TaskBar->Right;
    if (TaskBar->Bottom < h) t = TaskBar->Bottom;
    if (TaskBar->Left > 0) w = TaskBar->Left;
    if (TaskBar->Top > 0) h = TaskBar->Top;
  }
  MaxHeight = h - t;
  MaxWidth = w - l;
}

void TfrmBaseForm::FormCreate(int ScreenWidth, int ScreenHeight, const TRect* TaskBar) {
  CalcMaxFormSize(ScreenWidth, ScreenHeight, TaskBar, MaxWidth, MaxHeight);
}
