#pragma once

// Live CSS edits carried into the current workspace: each operation builds
// one package with the engine library's builder (engine/css_package.h),
// sends that same package to every browser view of the current workspace
// whose engine browser is created and valid (CQVBrowserViewList::UpdateCss:
// each entry becomes one page-script statement, its texts escaped as
// JavaScript string bodies there), then inserts it into the current
// workspace's CSS package, which the views apply again whenever a page of
// the workspace completes. So an engine still loading gets the edit with
// its page, and two edits of one sheet leave one entry with the later text.
//
//   UpdateWorkspaceStyleSheet(sheet, L"p { color: red }");   // CSS text tool
//   UpdateWorkspaceCss(property);                            // its whole sheet
//   RemoveWorkspaceInlineStyle(rule);                        // the element without it
//
// Whatever the builder returns is sent and inserted unchanged, an empty
// package included; nothing is reported. The current workspace is the
// registry's current tab in that tab's mode; without one (mode -1) nothing
// is sent or kept.
//
// Threads: the user-interface thread; the broadcast holds the browser-view
// list's lock while it calls the engines.

#include <string>

namespace css {
class CssEntity;
class CssRule;
class CssStyleSheetAddress;
}  // namespace css

// The whole text of the style sheet (or inline style) that holds entity.
void UpdateWorkspaceCss(css::CssEntity* entity);
// The same as UpdateWorkspaceCss, under the name its callers (the CSS tree,
// undo and redo, the style view) use.
void UpdateWorkspaceCssEntity(css::CssEntity* entity);
// text (NUL-terminated; null counts as empty) as the sheet's new content;
// relative addresses in it made absolute against the sheet's address.
void UpdateWorkspaceStyleSheet(const css::CssStyleSheetAddress& sheet, const wchar_t* text);
// The same with the text as UTF-8 bytes (bytes that form no valid sequence
// become U+FFFD), converted once on the way to the package.
void UpdateWorkspaceStyleSheet(const css::CssStyleSheetAddress& sheet, const std::string& utf8);
// The inline style that holds rule as it reads without rule; rule's own
// on/off state stays as it is.
void RemoveWorkspaceInlineStyle(css::CssRule* rule);
