// Headers precompiled for the program's own target (Quenvar).
#include <wx/wx.h>
