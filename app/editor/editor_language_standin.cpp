/*
 * Leaves the country id at the zero its initializer gives.
 */
#include "app/editor/editor_language_standin.h"

EditorLanguageHolder::EditorLanguageHolder() = default;
