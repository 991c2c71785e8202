#pragma once

// The tool bars' resources: for each tool-bar id the command ids of its
// buttons in order (0 for a separator). The pictures of a bar are one strip
// "<id>.png" among the program's pictures (resource_images.h): one image of
// the bar's size per button, left to right, separators taking none; magenta
// (255, 0, 255) is the transparent colour.
//
//   const std::vector<int>* buttons = FindToolBarResource(IDR_PROJECT_MANAGER_BAR);
//
// Pure data: any thread.

#include <vector>

// The project manager's bar: Add, Remove and Edit, 24 x 24 pictures.
constexpr unsigned int IDR_PROJECT_MANAGER_BAR = 314;

// The buttons of the bar; null for an id without a bar.
const std::vector<int>* FindToolBarResource(unsigned int id);
