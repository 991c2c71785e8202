#pragma once

// Command ids of the main frame's hide commands (the "Hide" items of the
// title-bar, tool-bar and ruler menus 391, 392 and 393).

constexpr int ID_HIDE_TITLEBARS = 32969;
constexpr int ID_HIDE_TOOLBARS = 32970;
constexpr int ID_HIDE_RULERS = 32971;
