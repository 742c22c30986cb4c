// Stand-in until the screen transitions and tiles land.
namespace kvt {
void DrawScrollingTiles() {}
}  // namespace kvt
