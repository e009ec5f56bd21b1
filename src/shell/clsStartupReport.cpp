// clsStartupReport: the report of this run's start-up.
#include "shell/clsStartupReport.h"

TStartupReport& StartupReport() {
  static TStartupReport report;
  return report;
}
