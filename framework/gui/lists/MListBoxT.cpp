#include "lists/MListBoxTImpl.h"

// The list boxes of plain items (MListBox) and of menu items (the pop-up
// menus).
template class MListBoxT<MList<MListBoxItem, 0>>;
template class MListBoxT<MList<MMenuItem, 0>>;
