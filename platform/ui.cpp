/*
 * Builds plain windows over FLTK and addresses their controls by index. A Form's constructor
 * leaves its window as the toolkit's current group, so the controls made next become its children
 * until Show closes the group. Control callbacks come back through trampoline, which calls the
 * std::function that Form::Impl keeps for the widget. Keys pass through dispatch first: it updates
 * the keyboard state, then finds the top-level window's form in forms() and offers the key to its
 * handler before the controls see it.
 */
#include "platform/ui.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Browser.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <map>

#include "platform/input_devices.h"
#include "platform/keycodes.h"
#include "platform/pump.h"
#include "platform/toolkit.h"

namespace kvt::ui {

namespace {

// Takes 0xRRGGBB: 0x336699 gives 33, 66 and 99 in hex, and the casts drop whatever lies above.
Fl_Color flColor(uint32_t rgb) {
  return fl_rgb_color(static_cast<uchar>(rgb >> 16), static_cast<uchar>(rgb >> 8), static_cast<uchar>(rgb));
}

class FlPainter : public Painter {
 public:
  FlPainter(int ox, int oy) : ox_(ox), oy_(oy) {}
  void FillRect(int x, int y, int w, int h, uint32_t rgb) override {
    fl_color(flColor(rgb));
    fl_rectf(ox_ + x, oy_ + y, w, h);
  }
  void FrameRect(int x, int y, int w, int h, uint32_t rgb, int t) override {
    fl_color(flColor(rgb));
    // Nests t one-pixel frames inwards, so the border stays within w by h: a width of 10 and t of
    // 2 draw frames 10 and 8 wide.
    for (int i = 0; i < t; i++) fl_rect(ox_ + x + i, oy_ + y + i, w - 2 * i, h - 2 * i);
  }
  void FillEllipse(int x, int y, int w, int h, uint32_t rgb) override {
    fl_color(flColor(rgb));
    fl_pie(ox_ + x, oy_ + y, w, h, 0, 360);
  }
  void FrameEllipse(int x, int y, int w, int h, uint32_t rgb, int t) override {
    fl_color(flColor(rgb));
    fl_line_style(FL_SOLID, t);
    fl_arc(ox_ + x, oy_ + y, w, h, 0, 360);
    // The line style is shared drawing state; without the reset later outlines would be thick too.
    fl_line_style(0);
  }
  void Text(int x, int y, const std::string& s, uint32_t rgb) override {
    fl_color(flColor(rgb));
    fl_font(FL_HELVETICA, 12);
    // fl_draw wants the baseline while y is the top of the text: a height of 15 and a descent of 3
    // put the baseline at y + 12.
    fl_draw(s.c_str(), ox_ + x, oy_ + y + fl_height() - fl_descent());
  }

 private:
  int ox_, oy_;
};

class CanvasBox : public Fl_Box {
 public:
  CanvasBox(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}
  std::function<void(Painter&)> drawFn;
  std::function<void(int, int, int)> mouseFn;
  void draw() override {
    // The clip keeps drawFn from painting over neighbouring controls, and the fill wipes the
    // previous picture. The pop has to match this push.
    fl_push_clip(x(), y(), w(), h());
    fl_color(FL_BACKGROUND_COLOR);
    fl_rectf(x(), y(), w(), h());
    FlPainter p(x(), y());
    if (drawFn) drawFn(p);
    fl_pop_clip();
  }
  int handle(int e) override {
    if (e == FL_PUSH) {
      if (mouseFn) mouseFn(Fl::event_x() - x(), Fl::event_y() - y(), Fl::event_button());
      return 1;
    }
    return Fl_Box::handle(e);
  }
};

// Drops arrive as text: one file URL or path per line.
std::vector<std::string> droppedPaths(const char* text) {
  std::vector<std::string> out;
  std::string s = text ? text : "";
  size_t start = 0;
  while (start < s.size()) {
    size_t e = s.find_first_of("\r\n", start);
    std::string line = s.substr(start, e == std::string::npos ? std::string::npos : e - start);
    if (line.rfind("file://", 0) == 0) line = line.substr(7);
    std::string decoded;
    for (size_t i = 0; i < line.size(); i++) {
      if (line[i] == '%' && i + 2 < line.size()) {
        decoded += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        decoded += line[i];
      }
    }
    // Of a CR LF pair each character ends a line; the empty line between them is dropped here.
    if (!decoded.empty()) out.push_back(decoded);
    if (e == std::string::npos) break;
    start = e + 1;
  }
  return out;
}

class DropCheckBrowser : public Fl_Check_Browser {
 public:
  DropCheckBrowser(int x, int y, int w, int h) : Fl_Check_Browser(x, y, w, h) {}
  std::function<void(const std::vector<std::string>&)> dropFn;
  int handle(int e) override {
    // Answering 1 to the drag events accepts the drop; the toolkit then sends the dropped text as
    // FL_PASTE.
    switch (e) {
      case FL_DND_ENTER:
      case FL_DND_DRAG:
      case FL_DND_RELEASE:
        return 1;
      case FL_PASTE:
        if (dropFn) dropFn(droppedPaths(Fl::event_text()));
        return 1;
      default:
        return Fl_Check_Browser::handle(e);
    }
  }
};

struct Callback {
  std::function<void(Fl_Widget*)> fn;
};
void trampoline(Fl_Widget* w, void* data) {
  auto* cb = static_cast<Callback*>(data);
  if (cb && cb->fn) cb->fn(w);
}

// Leads from a toolkit window back to its form, for callbacks that get only the window. The
// pointers are not owned: the constructor adds an entry and the destructor removes it.
std::map<Fl_Window*, Form::Impl*>& forms() {
  static std::map<Fl_Window*, Form::Impl*> m;
  return m;
}

}  // namespace

// The window owns the widgets and deletes them with itself; the vector holds plain pointers in
// order of making. Nothing is taken out of it, so an id stays valid as long as the form.
struct Form::Impl {
  std::unique_ptr<Fl_Double_Window> win;
  std::vector<Fl_Widget*> widgets;
  std::vector<std::unique_ptr<Callback>> callbacks;
  std::vector<std::string> texts;  // keeps labels alive
  std::function<void()> onClose;
  std::function<bool(int, bool, bool, bool)> onKey;

  Id add(Fl_Widget* w) {
    widgets.push_back(w);
    return static_cast<Id>(widgets.size()) - 1;
  }
  Fl_Widget* get(Id id) { return id >= 0 && id < static_cast<Id>(widgets.size()) ? widgets[static_cast<size_t>(id)] : nullptr; }
  // Each Callback sits in its own allocation, because the toolkit keeps the address and a growing
  // vector would move its elements.
  void* cb(std::function<void(Fl_Widget*)> fn) {
    callbacks.push_back(std::make_unique<Callback>(Callback{std::move(fn)}));
    return callbacks.back().get();
  }
};

namespace {

int dispatch(int e, Fl_Window* w) {
  if ((e == FL_KEYDOWN || e == FL_KEYUP) && fl_xevent) {
    int code = ScanCodeFromX(fl_xevent->xkey.keycode);
    bool down = e == FL_KEYDOWN;
    // The keyboard state gets the key whether or not the handler keeps it. Codes of 0 or less are
    // not recorded, though the handler still receives them.
    if (code > 0) KeyboardSetKey(code, down);
    Fl_Window* top = w;
    while (top && top->window()) top = top->window();
    auto it = forms().find(top);
    if (it != forms().end() && it->second->onKey &&
        it->second->onKey(code, down, Fl::event_state(FL_CTRL) != 0, Fl::event_state(FL_SHIFT) != 0))
      return 1;
  }
  return Fl::handle_(e, w);
}

void windowCallback(Fl_Widget* w, void*) {
  // Escape is a key like any other here, not a way to close the window.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  // With a handler set, closing is its decision: the window stays up unless the handler hides it.
  // Without one the window hides, which also ends RunModal.
  auto it = forms().find(static_cast<Fl_Window*>(w));
  if (it != forms().end() && it->second->onClose)
    it->second->onClose();
  else
    w->hide();
}

}  // namespace

bool Available() { return ToolkitOpen(); }

Form::Form(int width, int height, const std::string& title) : impl_(std::make_unique<Impl>()) {
  ToolkitOpen();
  // The dispatch function is one per program, so the first form installs it for them all.
  static bool dispatchSet = false;
  if (!dispatchSet) {
    Fl::event_dispatch(dispatch);
    dispatchSet = true;
  }
  impl_->texts.push_back(title);
  impl_->win = std::make_unique<Fl_Double_Window>(width, height);
  impl_->win->copy_label(title.c_str());
  impl_->win->callback(windowCallback);
  impl_->win->end();
  // The current group is one global value: finish this form's controls before making another Form,
  // or they land in the other window.
  impl_->win->begin();
  forms()[impl_->win.get()] = impl_.get();
}

Form::~Form() {
  forms().erase(impl_->win.get());
  impl_->win->hide();
}

Form::Id Form::Button(int x, int y, int w, int h, const std::string& label, std::function<void()> onClick) {
  auto* b = new Fl_Button(x, y, w, h);
  b->copy_label(label.c_str());
  b->callback(trampoline, impl_->cb([f = std::move(onClick)](Fl_Widget*) { if (f) f(); }));
  return impl_->add(b);
}

Form::Id Form::CheckBox(int x, int y, int w, int h, const std::string& label, std::function<void(bool)> onChange) {
  auto* b = new Fl_Check_Button(x, y, w, h);
  b->copy_label(label.c_str());
  b->callback(trampoline, impl_->cb([f = std::move(onChange)](Fl_Widget* wd) {
    if (f) f(static_cast<Fl_Check_Button*>(wd)->value() != 0);
  }));
  return impl_->add(b);
}

Form::Id Form::Label(int x, int y, int w, int h, const std::string& text) {
  auto* b = new Fl_Box(x, y, w, h);
  b->copy_label(text.c_str());
  b->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_TOP | FL_ALIGN_WRAP);
  b->labelsize(12);
  return impl_->add(b);
}

Form::Id Form::Choice(int x, int y, int w, int h, const std::string& label, const std::vector<std::string>& items,
                      std::function<void(int)> onChange) {
  auto* c = new Fl_Choice(x, y, w, h);
  c->copy_label(label.c_str());
  c->labelsize(12);
  c->textsize(12);
  // Added first, because SetItems finds the widget by its id.
  Id id = impl_->add(c);
  SetItems(id, items);
  c->callback(trampoline, impl_->cb([f = std::move(onChange)](Fl_Widget* wd) {
    if (f) f(static_cast<Fl_Choice*>(wd)->value());
  }));
  return id;
}

Form::Id Form::Input(int x, int y, int w, int h, const std::string& label, const std::string& text,
                     std::function<void(const std::string&)> onChange) {
  auto* in = new Fl_Input(x, y, w, h);
  in->copy_label(label.c_str());
  in->labelsize(12);
  in->value(text.c_str());
  in->when(FL_WHEN_CHANGED);
  in->callback(trampoline, impl_->cb([f = std::move(onChange)](Fl_Widget* wd) {
    if (f) f(static_cast<Fl_Input*>(wd)->value());
  }));
  return impl_->add(in);
}

Form::Id Form::List(int x, int y, int w, int h, std::function<void(int)> onSelect) {
  auto* b = new Fl_Hold_Browser(x, y, w, h);
  // Static because the browser keeps the pointer, not a copy. The 0 ends the list: the first
  // column is 60 pixels wide, the last takes the rest.
  static int widths[] = {60, 0};
  b->column_widths(widths);
  b->column_char('\t');
  b->textsize(12);
  b->callback(trampoline, impl_->cb([f = std::move(onSelect)](Fl_Widget* wd) {
    int v = static_cast<Fl_Hold_Browser*>(wd)->value();
    if (f && v > 0) f(v - 1);
  }));
  return impl_->add(b);
}

Form::Id Form::CheckList(int x, int y, int w, int h, std::function<void(int)> onSelect,
                         std::function<void(int, bool)> onToggle,
                         std::function<void(const std::vector<std::string>&)> onDrop) {
  auto* b = new DropCheckBrowser(x, y, w, h);
  b->textsize(12);
  b->dropFn = std::move(onDrop);
  b->when(FL_WHEN_CHANGED);
  b->callback(trampoline, impl_->cb([sel = std::move(onSelect), tog = std::move(onToggle)](Fl_Widget* wd) {
    auto* cb = static_cast<DropCheckBrowser*>(wd);
    int v = cb->value();
    if (v <= 0) return;
    if (sel) sel(v - 1);
    if (tog) tog(v - 1, cb->checked(v) != 0);
  }));
  return impl_->add(b);
}

Form::Id Form::Canvas(int x, int y, int w, int h, std::function<void(Painter&)> draw,
                      std::function<void(int, int, int)> onMouseDown) {
  auto* c = new CanvasBox(x, y, w, h);
  // Runs at each repaint after the box has been wiped, so it has to draw the whole picture from
  // current state.
  c->drawFn = std::move(draw);
  c->mouseFn = std::move(onMouseDown);
  return impl_->add(c);
}

Form::Id Form::BeginGroup(int x, int y, int w, int h, const std::string& caption) {
  // The new group makes itself current. It does not shift its children: their positions still
  // count from the window.
  auto* g = new Fl_Group(x, y, w, h);
  g->copy_label(caption.c_str());
  g->box(FL_ENGRAVED_FRAME);
  g->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
  g->labelsize(12);
  return impl_->add(g);
}

// Each call must pair with a BeginGroup; one too many would close the window's own group, and
// later controls would lie outside it.
void Form::EndGroup() { Fl_Group::current()->end(); }

void Form::SetText(Id id, const std::string& text) {
  Fl_Widget* w = impl_->get(id);
  if (!w) return;
  if (auto* in = dynamic_cast<Fl_Input*>(w))
    in->value(text.c_str());
  else
    w->copy_label(text.c_str());
  w->redraw();
}

void Form::SetChecked(Id id, bool checked) {
  if (auto* b = dynamic_cast<Fl_Button*>(impl_->get(id))) b->value(checked ? 1 : 0);
}

void Form::SetItems(Id id, const std::vector<std::string>& items) {
  auto* c = dynamic_cast<Fl_Choice*>(impl_->get(id));
  if (!c) return;
  c->clear();
  for (const std::string& it : items) {
    // Menu item texts treat '/', '&' and '_' specially.
    std::string esc;
    // Unescaped, "A/B" would become a submenu A holding B, and the indexes would no longer match
    // items.
    for (char ch : it) {
      if (ch == '/' || ch == '&' || ch == '_' || ch == '\\') esc += '\\';
      esc += ch;
    }
    c->add(esc.c_str());
  }
}

void Form::SetIndex(Id id, int index) {
  Fl_Widget* w = impl_->get(id);
  if (auto* c = dynamic_cast<Fl_Choice*>(w)) {
    // size() also counts the end marker: three items give 4, so 2 is the last valid index.
    // Anything else clears the choice.
    if (index >= 0 && index < c->size() - 1)
      c->value(index);
    else
      c->value(-1);
  } else if (auto* b = dynamic_cast<Fl_Browser_*>(w)) {
    if (auto* hb = dynamic_cast<Fl_Hold_Browser*>(b)) {
      hb->value(index + 1);
      if (index >= 0) hb->middleline(index + 1);
    } else if (auto* cb = dynamic_cast<Fl_Check_Browser*>(b)) {
      (void)cb;
    }
  }
}

void Form::SetRows(Id id, const std::vector<std::string>& rows, const std::vector<bool>& checks) {
  Fl_Widget* w = impl_->get(id);
  if (auto* hb = dynamic_cast<Fl_Hold_Browser*>(w)) {
    int keep = hb->value();
    hb->clear();
    for (const std::string& r : rows) hb->add(r.c_str());
    if (keep > 0 && keep <= hb->size()) hb->value(keep);
  } else if (auto* cb = dynamic_cast<Fl_Check_Browser*>(w)) {
    cb->clear();
    for (size_t i = 0; i < rows.size(); i++) cb->add(rows[i].c_str(), i < checks.size() && checks[i] ? 1 : 0);
  }
}

void Form::SetEnabled(Id id, bool enabled) {
  if (Fl_Widget* w = impl_->get(id)) enabled ? w->activate() : w->deactivate();
}

void Form::SetVisible(Id id, bool visible) {
  if (Fl_Widget* w = impl_->get(id)) {
    visible ? w->show() : w->hide();
    if (w->parent()) w->parent()->redraw();
  }
}

void Form::SetTooltip(Id id, const std::string& text) {
  if (Fl_Widget* w = impl_->get(id)) w->copy_tooltip(text.c_str());
}

void Form::Redraw(Id id) {
  if (Fl_Widget* w = impl_->get(id)) w->redraw();
}

void Form::SetTitle(const std::string& title) { impl_->win->copy_label(title.c_str()); }

void Form::Show() {
  // Closes the group the constructor opened. Controls made after this no longer join the window;
  // on a later Show the test fails and nothing is closed.
  if (Fl_Group::current() == impl_->win.get()) impl_->win->end();
  impl_->win->show();
}

void Form::Hide() { impl_->win->hide(); }

bool Form::Shown() const { return impl_->win->shown() && impl_->win->visible(); }

void Form::OnClose(std::function<void()> handler) { impl_->onClose = std::move(handler); }

void Form::OnKey(std::function<bool(int, bool, bool, bool)> handler) { impl_->onKey = std::move(handler); }

void Form::RunModal() {
  Show();
  // A handler may hide the form to end the loop but must not destroy it, since the test reads it
  // again.
  while (Shown()) {
    DoEvents();
    // Sleeps until the display has something for us, at most 10 ms.
    Fl::wait(0.01);
  }
}

}  // namespace kvt::ui
