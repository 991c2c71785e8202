/*
 * Turns each kind of CSS edit into a package and hands it to Propagate, which sends it to the open
 * engines and keeps it in the workspace's record. The public functions differ only in the builder
 * and the text conversion they use.
 */
#include "app/workspaces/workspace_css.h"

#include <wx/string.h>

#include "app/utl/module_text.h"
#include "app/workspaces/context.h"
#include "engine/css_package.h"
#include "tools/utf_conversion.h"

namespace {

// The one road of every operation: the same package to every engine of the
// current workspace, then into its package.
void Propagate(const css::css_package& package) {
  CQVContext& context = CQVContext::Instance();
  if (context.GetCurrentTab()->mode == kWorkspaceModeNone) return;
  context.GetCurrentViewLists()->browserViews.UpdateCss(package);
  context.GetCurrentData()->css.insert(package);
}

}  // namespace

void UpdateWorkspaceCss(css::CssEntity* entity) {
  Propagate(css::prepare_update_css(entity));
}

void UpdateWorkspaceCssEntity(css::CssEntity* entity) {
  UpdateWorkspaceCss(entity);
}

void UpdateWorkspaceStyleSheet(const css::CssStyleSheetAddress& sheet, const wchar_t* text) {
  // Null becomes an empty text that is still sent on as the sheet's new content.
  const wxString wide = text != nullptr ? wxString(text) : wxString();
  // wchar_t has 16 or 32 bits depending on the platform, so the text is converted to UTF-16.
  Propagate(css::prepare_update_css(sheet, utl::ToUtf16As<tools::module_wstring>(wide)));
}

void UpdateWorkspaceStyleSheet(const css::CssStyleSheetAddress& sheet, const std::string& utf8) {
  Propagate(css::prepare_update_css(sheet, tools::windows::utf8_to_utf16(utf8)));
}

void RemoveWorkspaceInlineStyle(css::CssRule* rule) {
  Propagate(css::prepare_remove_inline_style(rule));
}
