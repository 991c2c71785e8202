// Builds the program's precompiled header (app_pch.h); holds no code.
