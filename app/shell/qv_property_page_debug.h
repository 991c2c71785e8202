#pragma once

// The Debug page of the Options dialog, there only when the document engine
// asks for it (settings::show_debug_settings): one property per debug entry
// of the engine, in the engine's order, its value chosen from the entry's
// allowed values only (no typing), under a "Property" / "Value" header and
// over a five-row description of the selected entry. Choosing a value
// enables Apply.
//
// WriteBack (the dialog's Apply) takes each property's value text to its
// entry: the first allowed value whose text equals it exactly becomes the
// entry's value and the entry's on_change runs; a text that matches none
// (a current value the engine set outside its list, left unchosen) leaves
// the entry as it is. Nothing is written when the number of properties and
// entries differ.
//
// User-interface thread only, as the engine's debug settings are.

#include <vector>

#include "app/shell/qv_options_page.h"
#include "halcyne/settings.h"

class CExMFCPropertyGridCtrl;
class wxTextCtrl;

class CQVPropertyPageDebug : public CQVOptionsPage {
 public:
  explicit CQVPropertyPageDebug(settings::DebugSettings& debug) : debug_(debug) {}

  // The grid's values back into the engine's entries (see above).
  void WriteBack();
  // The same rule for value texts given by index.
  static void WriteBack(const std::vector<wxString>& values, settings::DebugSettings& debug);

  CExMFCPropertyGridCtrl* GetGrid() const { return grid_; }
  wxTextCtrl* GetDescription() const { return description_; }

 protected:
  void InitPage() override;

 private:
  settings::DebugSettings& debug_;
  CExMFCPropertyGridCtrl* grid_ = nullptr;
  wxTextCtrl* description_ = nullptr;
};
