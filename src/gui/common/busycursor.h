#pragma once
// The busy cursor over the whole program while an object of this class lives,
// for work that can pass about 0.3 s (a search, a fill of a long list, the
// Open or Save of a large CD). The destructor gives the cursor back on every
// way out, an exception included. Scope it to the work alone, inside the try
// whose catch shows the failure, so the cursor is back before any box shows.
// Nested ones are fine: Qt keeps a stack of override cursors.

namespace lorvo {

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace lorvo
