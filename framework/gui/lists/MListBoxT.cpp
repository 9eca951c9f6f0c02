#include "lists/MListBoxTImpl.h"

// The list box of plain items (MListBox); the menus instantiate theirs
// beside their items (menus/MMenuItem.cpp).
template class MListBoxT<MList<MListBoxItem, 0>>;
