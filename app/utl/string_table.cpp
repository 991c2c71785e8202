/*
 * Holds the program's texts by id in a map that is filled from a constant array on first use, and
 * lets a scoped object change that map for a while. LoadString and HasString look ids up.
 * ScopedStringTableChange writes through Remove and Set, which first save the old entry with
 * Remember, and its destructor puts the saved entries back. All of them reach the map through
 * Table() with TableMutex held, so a look-up sees the map before or after a change, not in the
 * middle of one.
 */
#include "app/utl/string_table.h"

#include <mutex>

namespace utl {

namespace {

// One row of the built-in table. It holds a plain pointer to a literal, so the array needs no
// construction at run time; the wxString is made when Table() builds the map.
struct Entry {
  // Key of the row. The ids have gaps (607 is followed by 609), which is why the look-up goes
  // through a map and not an array index.
  unsigned int id;
  const wchar_t* text;
};

// Ids 500-548 ribbon captions, 600-669 captions and labels, 800-821 message
// boxes; command ids hold "description\ntool tip"; 57344 and above are the
// framework's own ids (application title, "Untitled", document failure).
const Entry kEntries[] = {
    {100, L"OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
    {128, L"Quenvar\n\nQuenvar\n\n\nQuenvar.Document\nQuenvar.Document"},
    {306, L"Edit"},
    {500, L"Home"},
    {501, L"Options"},
    {502, L"File"},
    {503, L"Open"},
    {504, L"Exit"},
    {505, L"Navigate"},
    {506, L"Back"},
    {507, L"Next"},
    {508, L"Refresh"},
    {509, L"Stop"},
    {510, L"Home"},
    {511, L"Browsers"},
    {512, L"Guides"},
    {513, L"Insert"},
    {514, L"Show"},
    {515, L"Clear All"},
    {516, L"Browser Size"},
    {517, L"Width"},
    {518, L"Height"},
    {519, L"Presets"},
    {520, L"Auto"},
    {521, L"Tools"},
    {522, L"WebTool"},
    {523, L"Source Code"},
    {524, L"Editor"},
    {525, L"View"},
    {526, L"Ribbon"},
    {527, L"Status Bar"},
    {528, L"Project"},
    {529, L"Project"},
    {530, L"Track Changes"},
    {531, L"Project Manager"},
    {532, L"Home Page"},
    {533, L"Address"},
    {534, L"Use Current Page"},
    {535, L"Options"},
    {536, L"Options"},
    {537, L"Help"},
    {538, L"Help"},
    {539, L"About"},
    {540, L"Feedback"},
    {541, L"Design"},
    {542, L"View"},
    {543, L"Compare"},
    {544, L"Go"},
    {548, L"New Tab"},
    {600, L"All files"},
    {601, L"All supported files"},
    {602, L"Executable files"},
    {603, L"Text files"},
    {604, L"HTML files"},
    {605, L"CSS files"},
    {606, L"XML files"},
    {607, L"Untitled"},
    {609, L"General"},
    {610, L"Editor"},
    {611, L"Plugins"},
    {612, L"Start with home page"},
    {613, L"Start from last time"},
    {614, L"Start with a blank page"},
    {617, L"Plugin"},
    {618, L"Name"},
    {620, L"Re-open with Encoding"},
    {621, L"Save with Encoding"},
    {622, L"Save As with Encoding"},
    {623, L"Save All with Encoding"},
    {624, L"Validator"},
    {625, L"Loading Bar"},
    {626, L"error(s)"},
    {627, L"warning(s)"},
    {628, L"Path"},
    {629, L"Edit Project"},
    {630, L"Add Project"},
    {631, L"Open image"},
    {632, L"Image"},
    {633, L"Loading"},
    {634, L"HTML"},
    {635, L"CSS"},
    {636, L"Console"},
    {637, L"Send to"},
    {638, L"All"},
    {639, L"Target"},
    {640, L"Inherited from %s"},
    {641, L"%s (line %d)"},
    {642, L"Media"},
    {643, L"Style"},
    {644, L"Computed"},
    {645, L"Layout"},
    {646, L"Line"},
    {647, L"Problem"},
    {648, L"Please wait"},
    {649, L"Errors: %d   Warnings: %d   Result: %s"},
    {650, L"OK"},
    {651, L"Cancel"},
    {652, L"Project Manager"},
    {658, L"depends on layout"},
    {659, L"Show Below the Ribbon"},
    {660, L"Show Above the Ribbon"},
    {661, L"Minimize the Ribbon"},
    {669, L"Workspace"},
    {800, L"Save changes made to %1?"},
    {801, L"Please restart %1 for your changes to take effect."},
    {802, L"The new version %1 is available. Get the latest version?"},
    {804, L"The name of the project cannot be empty."},
    {805, L"The project with the name \"%1\" has been already added."},
    {806, L"The path of the project cannot be empty."},
    {808, L"The project with the \"%1\" path has been already added."},
    {809, L"Do you really want to remove this project?"},
    {812, L"This format is not supported."},
    {813, L"Access to restricted URI denied."},
    {814, L"Document loading failed."},
    {815, L"No problem."},
    {816, L"Validation process has failed. Try again later."},
    {817, L"\"%1\" not found."},
    {818, L"Next occurrence of \"%1\" not found. Continue the search from the beginning of the document?"},
    {819, L"The file \"%1\" could not be read."},
    {820, L"The file \"%1\" could not be saved."},
    {821, L"The text cannot be written in the charset %1. Nothing was saved."},
    {822, L"The system's browser could not be started to open %1."},
    {32770, L"Create a new tab\nNew Tab (Ctrl+T)"},
    {32773, L"Go to the page\u2026\nGo"},
    {32774, L"Click to go back\nBack (Alt+Left)"},
    {32775, L"Click to go forward\nNext (Alt+Right)"},
    {32776, L"Refresh the current page\nRefresh (F5)"},
    {32778, L"Stop loading the current page\nStop"},
    {32779, L"Open the home page\nHome (Alt+Home)"},
    {32780, L"Switch to the Website Design Mode\nDesign (F9)"},
    {32781, L"Switch to the Website Viewing Mode\nView (F10)"},
    {32782, L"Switch to the Website Comparison Mode\nCompare (F11)"},
    {32795, L"Insert guide\nInsert (Ctrl+G)"},
    {32796, L"Show or hide guides\nShow (Ctrl+H)"},
    {32797, L"Clear all guides\nClear All"},
    {32798, L"Enter the browser width\nWidth"},
    {32799, L"Enter the browser height\nHeight"},
    {32800, L"Select the preset dimension\nPresets"},
    {32801,
     L"Enabling this option will automatically calculate the height, so there will be no need to display a "
     L"vertical scrollbar in the browsers (if possible).\nAuto"},
    {32804, L"Show or hide the ribbon\nToggle Ribbon"},
    {32805, L"Show project manager\nProject Manager"},
    {32806, L"Select the project where you want to monitor changes\nSelect Project"},
    {32807,
     L"Auto refresh the opened browsers based on the changes in the address list of the selected "
     L"project\nTrack Changes"},
    {32808, L"Edit the home page address\nEdit Home Page"},
    {32809, L"Set current page as the home page\nUse Current Page"},
    {32810, L"Display dialog box with the application setup\nOptions"},
    {32811, L"Open help for this program\nHelp (F1)"},
    {32812, L"Open the web page to report errors\nFeedback"},
    {32901, L"Click to go back\nBack"},
    {32902, L"Click to go forward\nNext"},
    {32903, L"Reload this page\nRefresh"},
    {32904, L"Stop loading this page\nStop"},
    {32905, L"Go\nGo"},
    {32909, L"View the source code of the current page\nView Source Code"},
    {32917, L"Edit mode\nEdit Mode"},
    {32919, L"Start the validator\nStart the Validator"},
    {32920, L"Re-start the validator\nRe-start the Validator"},
    {32921, L"Run javascript\nRun JavaScript (Ctrl+Enter)"},
    {32922, L"Clear console\nClear Console"},
    {32923, L"Inspect elements in the browsers\nInspect Elements"},
    {32924, L"Add project\nAdd Project"},
    {32925, L"Remove project\nRemove Project"},
    {32927, L"Edit project\nEdit Project"},
    {32946, L"Move left\nMove Left"},
    {32947, L"Move right\nMove Right"},
    {32948, L"Move up\nMove Up"},
    {32949, L"Move down\nMove Down"},
    {32950, L"Restore origin\nRestore Origin"},
    {32956, L"2D scrolling\n2D Scrolling"},
    {32962, L"Select browser\nSelect Browser"},
    {57344, L"Quenvar"},
    {57601, L"Open an existing file\nOpen"},
    {57604, L"Save the active document with a new name\nSave As"},
    {57636, L"Find the specified text\nFind"},
    {57643, L"Undo the last action\nUndo"},
    {57644, L"Redo the previously undone action\nRedo"},
    {57664, L"Display program information, version number and copyright\nAbout"},
    {57665, L"Quit the application; prompts to save documents\nExit"},
    {59393, L"Show or hide the status bar\nToggle Status Bar"},
    {61443, L"Untitled"},
    {61700, L"Failed to create empty document."},
};

// The one lock for every use of the map. As a function-local static it is constructed on the first
// call, so it is ready even for a caller that runs during static initialisation. It is not
// recursive: code that holds it must not call LoadString or HasString.
std::mutex& TableMutex() {
  static std::mutex mutex;
  return mutex;
}

// The table, built from kEntries on first use. Guarded by TableMutex.
std::map<unsigned int, wxString>& Table() {
  // The language makes this first-use construction thread-safe, but not the later edits of the
  // map. Callers therefore hold TableMutex for as long as they use the returned reference.
  static std::map<unsigned int, wxString> table = [] {
    std::map<unsigned int, wxString> built;
    // emplace leaves an existing key alone, so if two rows had the same id, the first one would
    // win.
    for (const Entry& entry : kEntries) built.emplace(entry.id, wxString(entry.text));
    return built;
  }();
  return table;
}

}  // namespace

// An empty result can mean a missing id or an entry whose text is empty; HasString tells the two
// apart. For example, 608 has no row and gives "".
wxString LoadString(unsigned int id) {
  std::lock_guard<std::mutex> lock(TableMutex());
  const auto& table = Table();
  // find, unlike operator[], does not insert an empty entry for a missing id, which would make
  // HasString answer true from then on.
  const auto found = table.find(id);
  // A copy made under the lock: wxString copies share no buffer.
  return found == table.end() ? wxString() : wxString(found->second.wc_str());
}

// Counts keys and ignores the text, so an id that was Set to an empty text is still held.
bool HasString(unsigned int id) {
  std::lock_guard<std::mutex> lock(TableMutex());
  return Table().count(id) != 0;
}

// Restores every saved id under one lock. Nested objects must go in the reverse order of their
// making, because each one saved what it found. If A sets 604 to "x" and then B sets it to "y", B
// going brings back "x" and A going brings back "HTML files".
ScopedStringTableChange::~ScopedStringTableChange() {
  std::lock_guard<std::mutex> lock(TableMutex());
  auto& table = Table();
  for (const auto& saved : saved_) {
    // True means the id had a text, which is written back whether it was overwritten or removed.
    // False means the id was absent, so whatever Set added is erased; erasing a key that is
    // already gone does nothing.
    if (saved.second.first) {
      table[saved.first] = saved.second.second;
    } else {
      table.erase(saved.first);
    }
  }
}

// Saves what the id holds, before the caller changes it. The caller must already hold TableMutex;
// locking it here again on the same thread would be undefined behaviour.
void ScopedStringTableChange::Remember(unsigned int id) {
  // Only the first change of an id is saved, since later the map holds this object's own text.
  // After Set(604, "a") and Set(604, "b") the saved text is still "HTML files".
  if (saved_.count(id) != 0) return;
  const auto& table = Table();
  const auto found = table.find(id);
  // The flag keeps an absent id distinct from one that is present with an empty text.
  saved_[id] = found == table.end() ? std::make_pair(false, wxString()) : std::make_pair(true, found->second);
}

void ScopedStringTableChange::Remove(unsigned int id) {
  std::lock_guard<std::mutex> lock(TableMutex());
  // Must come before the erase: afterwards the id would be recorded as absent and its text would
  // not come back.
  Remember(id);
  Table().erase(id);
}

// Adds the id or replaces its text. A new id such as 12345 is remembered as absent, so the
// destructor erases it again.
void ScopedStringTableChange::Set(unsigned int id, const wxString& text) {
  std::lock_guard<std::mutex> lock(TableMutex());
  Remember(id);
  Table()[id] = text;
}

}  // namespace utl
