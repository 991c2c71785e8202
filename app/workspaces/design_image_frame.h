#pragma once

// The frame of the Design workspace's image pane: a design frame (title
// bar "Image" with its close button, the offset tool bar led by an Open
// button, the rulers) around a CQVWorkspaceDesignImageView. Open (the
// button, the view's prompt, its menu, Ctrl+O inside the pane) lets the user
// pick a picture file, which the view loads; the title bar then reads the
// file's name.
//
//   auto* frame = new CQVWorkspaceDesignImageFrame;
//   frame->Create(cell, wxID_ANY);
//   frame->Attach(key, &layout);              // joins the workspace's frame list
//
// The frame leaves its workspace's frame list when it goes. Closing the pane
// (its close button, the Close command) asks the main window to turn the
// image pane off, as the ribbon's Image button does.
//
// User-interface thread only.

#include <wx/string.h>

#include "app/workspaces/design_frame.h"

class CQVDesignLayout;
class CQVWorkspaceDesignImageView;
class wxKeyEvent;

class CQVWorkspaceDesignImageFrame : public CQVWorkspaceDesignFrame {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceDesignImageFrame);

 public:
  // The main frame's command that turns the image pane on and off.
  static constexpr int ID_IMAGE_PANE = 32783;
  // The tool bar's labels and edits start at this button.
  static constexpr int kLabelXIndex = 7;

  CQVWorkspaceDesignImageFrame();
  ~CQVWorkspaceDesignImageFrame() override;

  // The design frame's window, then the title bar reading "Image" and the
  // tool bar with the X and Y edits reading "0". False when a part cannot
  // be made.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Binds the frame and its view to the workspace and its layout record,
  // shows or hides the bars as the workspace's frame list says and joins
  // that list.
  void Attach(const CQVWorkspaceKey& key, CQVDesignLayout* layout);
  // Attach; the image pane has no use for its cell.
  void AttachToWorkspace(const CQVWorkspaceKey& key, CQVDesignLayout* layout, int cell) override;

  // Posts the image pane's command to the application's main window.
  void ClosePane() override;

  // The open dialog (a file that must exist, filtered by every picture
  // format and then each one); a chosen file is loaded into the view and
  // names the title bar ("Image" when it could not be loaded, before the
  // message says so). Counted as "open_image_n" whether chosen or
  // cancelled. Open is always offered, whatever the main window's own Open
  // command allows.
  void Open();

  // The title bar names the picture's file (without its folder) while the
  // view shows a picture, and reads "Image" otherwise.
  void ShowImageName();

  CQVWorkspaceDesignImageView* GetImageView() const;

  // The open dialog's filter as Open builds it.
  static wxString BuildOpenFilter();

 private:
  void OnOpen(wxCommandEvent& event);
  void OnUpdateOpen(wxUpdateUIEvent& event);
  void OnCharHook(wxKeyEvent& event);

  bool attached_ = false;
};
