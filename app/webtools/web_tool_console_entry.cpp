/*
 * Tells whether a script failure's message already starts with an error name, and prefixes it if
 * not.
 */
#include "app/webtools/web_tool_console_entry.h"

namespace {

bool NamesAnError(const wxString& message) {
  const int colon = message.Find(':');
  if (colon <= 0) return false;
  const wxString name = message.Left(static_cast<size_t>(colon));
  // A space disqualifies: "Uncaught TypeError: x" becomes "Error: Uncaught TypeError: x".
  for (const wxUniChar c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  }
  return name.EndsWith("Error") || name.EndsWith("Exception");
}

}  // namespace

wxString ConsoleErrorText(const wxString& message) {
  if (NamesAnError(message)) return message;
  return message.empty() ? wxString("Error") : "Error: " + message;
}
