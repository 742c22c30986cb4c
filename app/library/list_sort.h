// Sorts of the current song list by one field, ascending. Each entry's
// cleared and has-a-record marks move with it.
#pragma once

namespace kvt {

void SortByLevel();
void SortByGenre();
void SortByTitle();
void SortByArtist();

}  // namespace kvt
