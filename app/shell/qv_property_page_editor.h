#pragma once

// The Editor page of the Options dialog: "Start with empty document", "Line
// numbers", "Use the external editor" and the external editor's path, with
// "..." to choose the program. Each click and each edit of the path enables
// Apply. The path is taken as typed or chosen; programs on this system have
// no extension, so the chooser offers every file as "Executable files".
//
// User-interface thread only.

#include <cstdint>
#include <functional>

#include "app/shell/qv_options_page.h"

class CExEdit;
class wxCheckBox;
struct GeneralSettings;

constexpr int IDC_EDITOR_EMPTY_DOCUMENT = 1100;
constexpr int IDC_EDITOR_LINE_NUMBERS = 1101;
constexpr int IDC_EDITOR_EXTERNAL = 1103;
constexpr int IDC_EDITOR_PATH = 1200;
constexpr int IDC_EDITOR_BROWSE = 1050;

class CQVPropertyPageEditor : public CQVOptionsPage {
 public:
  // Chooses an existing file over the page: its full path, empty when
  // cancelled.
  using FileChooser = std::function<wxString(wxWindow* page)>;

  // Without a chooser, a file dialog.
  CQVPropertyPageEditor(const GeneralSettings& settings, FileChooser choose)
      : settings_(settings), choose_(std::move(choose)) {}

  std::int32_t GetEmptyDocument() const;
  std::int32_t GetLineNumbers() const;
  std::int32_t GetExternalEditor() const;
  wxString GetExternalEditorPath() const;

  wxCheckBox* GetBox(int id) const;
  CExEdit* GetPathEdit() const { return path_; }

 protected:
  void InitPage() override;

 private:
  void OnBrowse(wxCommandEvent& event);

  const GeneralSettings& settings_;
  FileChooser choose_;
  wxCheckBox* emptyDocument_ = nullptr;
  wxCheckBox* lineNumbers_ = nullptr;
  wxCheckBox* external_ = nullptr;
  CExEdit* path_ = nullptr;
};
