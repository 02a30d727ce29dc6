// The factory settings that ship as "Quorvane.setup.qvs" in the data folder: built here in
// code so the shipped file and the tree a fresh installation gets are the same thing.
#pragma once
#include <string>

class TPrefsRoot;

// Fills an empty root with the factory defaults.
void BuildFactoryPrefs(TPrefsRoot& root);
// The default custom menu text: every menu row of the command table, nested by submenu.
std::wstring DefaultMenuData();
