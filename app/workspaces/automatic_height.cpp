/*
 * Tests the cases in order: engine 800, view from 800 to 600 gives 600, measured again.
 */
#include "app/workspaces/automatic_height.h"

AutomaticHeight::Follow AutomaticHeight::OnClientHeight(int browserHeight, int before, int now) {
  if (now <= 0) return {browserHeight, false};
  if (now > browserHeight) return {now, false};
  if (now < before && browserHeight <= before) return {now, true};
  return {browserHeight, false};
}
