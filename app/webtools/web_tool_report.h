#pragma once

// The web tool panes' lines of the program's geometry report
// (app/controls/layout_report.h), for every shown pane below window,
// docked or floating:
//   webtool_pane 0 ...       the pane's window; caption "open" or "folded"
//   webtool_button <id> ...  its caption's buttons while docked open, by
//                            the docking manager's button id (close, and
//                            the pin button that folds the pane)
//   webtool_strip 0 ...      the strip of a folded pane (a click opens it)
//   webtool_dock <dir> ...   the pane's window while docked, by the docking
//                            manager's direction (wxAUI_DOCK_*); caption:
//                            the depth its dock takes
//   webtool_float 0 ...      the whole frame of a floating pane, its own
//                            caption on top; caption: that caption's height
//   webtool_tab <index> ...  its tabs with their labels
//   webtool_active <index>   the tab shown, with its label
//   console 1|2|<box> ...    the console's input and output with their
//                            texts, the Send to box with its value
//   inspector_tab <index>    the HTML tab's Style, Computed and Layout tabs
//   inspector_active <index> the one shown
//   webtool_view 0 ...       each shown view of the HTML and CSS tabs that
//                            a user clicks into, by name: element_tree,
//                            style_tree, computed, layout, css_tree,
//                            css_text (its rows' area for the lists and
//                            trees)
//   webtool_row <n> ...      the shown rows of those lists and trees, top
//                            down, numbered across the views: "<view>
//                            <kind> <text>", kind "group" (a row with rows
//                            under it), "heading" (a group's title) or
//                            "row"; a tree's row by its label
//   css_button <id>          the CSS tab's mode button: "tree" or "text"
//   css_property <n>         the CSS tab's shown properties, in tree order:
//                            the icon's place, "<label> on" or "... off"
//   inspector_tab <index>    the HTML tab's Style, Computed and Layout tabs
//                            with their labels; inspector_active the one
//                            shown
//   style_rule <n>           the Style tab's rules, in tree order: the
//                            label's place, the label with its suffix
//                            ("<selector> {   @media ...")
//   style_property <n>       their properties: "<label> applies",
//                            "... overridden" (struck out) or "... off"
//   computed_row <row>       the Computed tab's rows: "<name> | <value>",
//                            a heading's title alone
//   validator_button <id>    the Validator tab's bar buttons (Start,
//                            Re-start, Save As): "enabled" or "disabled"
//   validator_view 0         its left side: "list", "empty" or "loading"
//   validator_row <row>      the message rows: "<line> | <message>"
//   validator_summary 0      the summary below them
//   validator_editor 0       the editor: "enabled" or "disabled", then
//                            " line <n>" of the selection's first line (0
//                            without a selection)
//   validator_text 0         the editor's text
//
// Threads: the user-interface thread.

#include <wx/string.h>

class wxWindow;

void DescribeWebTools(wxString& text, const wxWindow* window, const wxWindow* frame);
