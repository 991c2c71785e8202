// The program Quenvar.
#include "app/shell/quenvar_main.h"
#include "app/shell/wx_check_report.h"

int main(int argc, char** argv) {
  // A failed wx check is a line on standard error, never a box.
  ReportWxChecksOnStandardError();
  return QuenvarMain(argc, argv);
}
