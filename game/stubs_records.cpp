// Stand-in until the key routing with its IgnoreNextConfirm flag lands.
namespace kvt {
void SetIgnoreNextConfirm() {}
}  // namespace kvt
