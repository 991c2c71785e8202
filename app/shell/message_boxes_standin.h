#pragma once

// Stand-in for the shell's message boxes until they are built: only the
// project manager's question. It does NOT give the box the program's
// caption rules or owner handling of the real message boxes.
//
// User-interface thread only.

class wxWindow;

constexpr int IDYES = 6;
constexpr int IDNO = 7;

// "Do you really want to remove this project?" with Yes and No, modal for
// owner: IDYES or IDNO (also when closed without a choice).
int AskRemoveProject(wxWindow* owner);
