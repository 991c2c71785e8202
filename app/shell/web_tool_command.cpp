/*
 * Picks the command from two flags, testing folded before shown.
 */
#include "app/shell/web_tool_command.h"

WebToolCommand WebToolCommandFor(bool shown, bool folded) {
  if (folded) return WebToolCommand::kUnfold;
  return shown ? WebToolCommand::kClose : WebToolCommand::kTurnOn;
}
