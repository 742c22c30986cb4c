// Plain windows with the few controls the start-up menu and the key
// configuration window need, over the toolkit. Positions are pixels in the
// window (or in the group being built). Controls are named by the id their
// maker returns. Every key that reaches one of these windows also goes to
// the keyboard state of the input devices (by its X keycode).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvt::ui {

class Painter {
 public:
  virtual ~Painter() = default;
  virtual void FillRect(int x, int y, int w, int h, uint32_t rgb) = 0;
  virtual void FrameRect(int x, int y, int w, int h, uint32_t rgb, int thickness) = 0;
  virtual void FillEllipse(int x, int y, int w, int h, uint32_t rgb) = 0;
  virtual void FrameEllipse(int x, int y, int w, int h, uint32_t rgb, int thickness) = 0;
  virtual void Text(int x, int y, const std::string& utf8, uint32_t rgb) = 0;
};

class Form {
 public:
  using Id = int;
  Form(int width, int height, const std::string& title);
  ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  Id Button(int x, int y, int w, int h, const std::string& label, std::function<void()> onClick);
  Id CheckBox(int x, int y, int w, int h, const std::string& label, std::function<void(bool)> onChange);
  Id Label(int x, int y, int w, int h, const std::string& text);
  // A drop-down list; the label stands left of it.
  Id Choice(int x, int y, int w, int h, const std::string& label, const std::vector<std::string>& items,
            std::function<void(int)> onChange);
  Id Input(int x, int y, int w, int h, const std::string& label, const std::string& text,
           std::function<void(const std::string&)> onChange);
  // A list of rows, one selected; TAB in a row starts a new column.
  Id List(int x, int y, int w, int h, std::function<void(int row)> onSelect);
  // A list with a check box per row; folders dropped on it are reported.
  Id CheckList(int x, int y, int w, int h, std::function<void(int row)> onSelect,
               std::function<void(int row, bool checked)> onToggle,
               std::function<void(const std::vector<std::string>& paths)> onDrop);
  // A drawing area; mouse presses come in its own coordinates.
  Id Canvas(int x, int y, int w, int h, std::function<void(Painter&)> draw,
            std::function<void(int x, int y, int button)> onMouseDown);
  // A framed group with a caption; controls made until EndGroup lie in it.
  Id BeginGroup(int x, int y, int w, int h, const std::string& caption);
  void EndGroup();

  void SetText(Id id, const std::string& text);
  void SetChecked(Id id, bool checked);
  void SetItems(Id id, const std::vector<std::string>& items);
  void SetIndex(Id id, int index);
  void SetRows(Id id, const std::vector<std::string>& rows, const std::vector<bool>& checks = {});
  void SetEnabled(Id id, bool enabled);
  void SetVisible(Id id, bool visible);
  void SetTooltip(Id id, const std::string& text);
  void Redraw(Id id);

  void SetTitle(const std::string& title);
  void Show();
  void Hide();
  bool Shown() const;
  // The close box.
  void OnClose(std::function<void()> handler);
  // Keys of this window: return true to keep the key from the controls.
  void OnKey(std::function<bool(int scanCode, bool down, bool ctrl, bool shift)> handler);
  // Pumps the program's events until the window is hidden.
  void RunModal();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// True when windows can be shown at all.
bool Available();

}  // namespace kvt::ui
