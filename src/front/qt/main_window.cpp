/*
 * Builds the main window's widget tree from the form's control specs. The constructor walks
 * form_controls, creates each widget under its already-built parent, records it in controls_ by
 * its Control, and registers it in anchored_ with its form-size rectangle. resizeEvent replays
 * anchored_ in order, placing each widget from its initial rectangle and its parent's growth since
 * the form size. Children of the tab control are collected apart, and their visibility follows the
 * current page through currentChanged. control_of maps any widget back to its control, for the key
 * handling.
 */
#include "front/qt/main_window.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>

#include "front/qt/form_fonts.h"
#include "front/qt/qt_text.h"
#include "front/qt/report_view.h"

namespace tarnlow {
namespace {

using K = ControlKind;

// Copies the form rectangle field by field.
QRect rect_of(const Rect& place) { return {place.left, place.top, place.width, place.height}; }

// Left, and any value not listed, gives left-aligned text; every alignment is vertically centred.
Qt::Alignment alignment_of(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::centre: return Qt::AlignHCenter | Qt::AlignVCenter;
    case TextAlignment::right: return Qt::AlignRight | Qt::AlignVCenter;
    case TextAlignment::left: break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

QLabel* plain_label(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Texts come from files: markup in them must show as typed.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

// Only the Base role changes, the colour a text entry paints its field with; grey is used for all
// three components.
void fill_background(QWidget* widget, int grey) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::All, QPalette::Base, QColor(grey, grey, grey));
  widget->setPalette(palette);
}

// Any open-file picture, at the toolbar's picture size: the icon theme's where
// there is one, otherwise the style's.
QIcon open_file_icon(const QStyle& style) {
  // The theme icon, with the style's icon as the fallback. Taking a pixmap pins it to the
  // toolbar's picture size.
  const QIcon icon = QIcon::fromTheme(QStringLiteral("document-open"), style.standardIcon(QStyle::SP_DialogOpenButton));
  return QIcon(icon.pixmap(kToolbarPictureSize, kToolbarPictureSize));
}

// Tab headers that hug their titles, as native ones do. With the style's wider
// padding the second header would reach under the note placed beside it.
class CompactTabStyle final : public QProxyStyle {
 public:
  // The style changes only the horizontal tab space; every other metric comes from the base style.
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    constexpr int kTabTitlePadding = 12;
    if (metric == PM_TabBarTabHSpace) return kTabTitlePadding;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// The tabs take ownership of the style through setParent, so it lives as long as they do. Pages
// are added in the order of kTabPageTitles, so a page's index is its title's position, the number
// spec.tab_page is compared with.
QTabWidget* new_tab_control(QWidget* parent) {
  auto* tabs = new QTabWidget(parent);
  auto* style = new CompactTabStyle;
  style->setParent(tabs);
  tabs->tabBar()->setStyle(style);
  for (std::string_view title : kTabPageTitles) tabs->addTab(new QWidget, to_qstring(title));
  return tabs;
}

}  // namespace

// The minimum size is the form size, so the growth in resizeEvent is never negative. form_controls
// must list each parent before its children, since create_control looks the parent up in
// controls_.
MainWindow::MainWindow() : table_model_(new TableModel(this)) {
  const ControlSpec& window = spec_of(Control::主窗口);
  setObjectName(to_qstring(window.name));
  setWindowTitle(to_qstring(window.text));
  resize(window.place.width, window.place.height);
  setMinimumSize(size());
  move(kWindowOuterPlace.left, kWindowOuterPlace.top);
  controls_[index_of(Control::主窗口)] = this;

  for (const ControlSpec& spec : form_controls()) {
    if (spec.id == Control::主窗口) continue;
    QWidget* widget = create_control(spec);
    // A null is stored for timers and the file dialog too, so control() returns nullptr for them.
    controls_[index_of(spec.id)] = widget;
    if (widget == nullptr) continue;
    widget->setObjectName(to_qstring(spec.name));
    // Without a font in the spec, the widget keeps the font it inherits.
    if (spec.font) widget->setFont(font_for(*spec.font));
    widget->setEnabled(spec.enabled);
    const Rect& parent_place = spec_of(spec.parent).place;
    // Anchoring is relative to the parent's form size, not the window's, as group boxes and the
    // tab control are parents too.
    anchor(widget, spec.place, {parent_place.width, parent_place.height});
    // Tab-page children get their visibility from show_children_of_page at the end of the
    // constructor, not here.
    if (spec.parent == Control::选择夹) {
      tab_page_children_.push_back(&spec);
    } else {
      widget->setVisible(spec.visible);
    }
  }
  // The status bar's parts follow it as the controls follow the window.
  for (QLabel* part : status_parts_) {
    // The parts are anchored after the status bar itself, which keeps the order of parents before
    // children. Their parent size is the bar's kClientWidth by kStatusBarHeight.
    const QRect place = part->geometry();
    anchor(part, {place.x(), place.y(), place.width(), place.height()}, {kClientWidth, kStatusBarHeight});
  }
  fill_background(control(Control::编辑框_页码), kPageBoxGrey);
  connect(tabs(), &QTabWidget::currentChanged, this, &MainWindow::show_children_of_page);
  // Called once by hand, because currentChanged fires only on a change of page.
  show_children_of_page(tabs()->currentIndex());
}

// Widgets get their form rectangle here, and anchor later reads it back as the initial place. The
// toolbar returns early because it sets its own, possibly taller, geometry. Kinds without a face
// give nullptr.
QWidget* MainWindow::create_control(const ControlSpec& spec) {
  QWidget* parent = control(spec.parent);
  const QString text = to_qstring(spec.text);
  QWidget* widget = nullptr;
  switch (spec.kind) {
    case K::toolbar: return create_toolbar(spec, parent);
    case K::edit_box: widget = create_edit_box(spec, parent); break;
    case K::status_bar: widget = create_status_bar(parent); break;
    case K::group_box: widget = new QGroupBox(text, parent); break;
    case K::radio_button: widget = new QRadioButton(text, parent); break;
    case K::check_box: {
      auto* box = new QCheckBox(text, parent);
      box->setChecked(spec.checked);
      widget = box;
      break;
    }
    case K::label: widget = plain_label(text, parent); break;
    case K::button: widget = new QPushButton(text, parent); break;
    case K::combo_box: widget = new QComboBox(parent); break;
    case K::list_view: widget = new ReportView(table_model_, parent); break;
    case K::tab_control: widget = new_tab_control(parent); break;
    case K::progress_bar: {
      auto* bar = new QProgressBar(parent);
      bar->setRange(0, 100);
      bar->setValue(0);
      bar->setTextVisible(false);
      widget = bar;
      break;
    }
    case K::window:
    case K::timer:
    case K::file_dialog: return nullptr;
  }
  widget->setGeometry(rect_of(spec.place));
  return widget;
}

// The toolbar is as tall as its button needs, like a native toolbar, which sizes
// itself to its buttons whatever height the form gives it.
QWidget* MainWindow::create_toolbar(const ControlSpec& spec, QWidget* parent) {
  auto* toolbar = new QToolBar(parent);
  toolbar->setMovable(false);
  toolbar->setFloatable(false);
  toolbar->setIconSize(QSize(kToolbarPictureSize, kToolbarPictureSize));
  toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolbar->addAction(open_file_icon(*style()), to_qstring(kToolbarButtonText));
  // Without the style's margins the button and its label fit above the tab control.
  toolbar->layout()->setContentsMargins(0, 0, 0, 0);
  QRect place = rect_of(spec.place);
  // The toolbar is never shorter than the form's place: a form height of 30 with a size hint of 46
  // gives 46.
  place.setHeight(std::max(place.height(), toolbar->sizeHint().height()));
  toolbar->setGeometry(place);
  return toolbar;
}

// A read-only multi-line box shows its text unwrapped with both scroll bars always on. Every other
// style gets a single line with the spec's alignment.
QWidget* MainWindow::create_edit_box(const ControlSpec& spec, QWidget* parent) {
  QWidget* edit = nullptr;
  if (spec.edit_style == EditStyle::multi_line_read_only) {
    auto* box = new QPlainTextEdit(parent);
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setPlainText(to_qstring(spec.text));
    edit = box;
  } else {
    auto* line = new QLineEdit(to_qstring(spec.text), parent);
    line->setAlignment(alignment_of(spec.alignment));
    edit = line;
  }
  // Dropped files belong to the window, not to the text under the mouse.
  edit->setAcceptDrops(false);
  return edit;
}

// Lays the parts left to right at their widths: widths 200 and 300 put part 0 at 0–200 and part 1
// at 200–500. They are named part_0 and part_1.
QWidget* MainWindow::create_status_bar(QWidget* parent) {
  auto* bar = new QStatusBar(parent);
  bar->setSizeGripEnabled(false);
  int left = 0;
  for (std::size_t part = 0; part < status_parts_.size(); ++part) {
    QLabel* label = plain_label({}, bar);
    label->setObjectName(QStringLiteral("part_%1").arg(part));
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setIndent(3);
    label->setGeometry(left, 0, kStatusPartWidths[part], kStatusBarHeight);
    left += kStatusPartWidths[part];
    status_parts_[part] = label;
  }
  return bar;
}

// A child shows only if its spec is visible and its page is current.
void MainWindow::show_children_of_page(int page) {
  for (const ControlSpec* spec : tab_page_children_) {
    QWidget* widget = control(spec->id);
    widget->setVisible(spec->visible && spec->tab_page == page);
    // Above the tab control's own page, which would otherwise cover it.
    widget->raise();
  }
}

// The initial rectangle is the widget's geometry as created, such as a toolbar already grown
// taller. The anchoring comes from the form rectangle.
void MainWindow::anchor(QWidget* widget, const Rect& place, QSize parent_place) {
  anchored_.push_back({widget, widget->geometry(), anchoring_of(place, parent_place), parent_place});
}

// Walks up from the widget towards the window, so an inner widget of a control maps to that
// control. The first match found is returned.
Control MainWindow::control_of(const QWidget* widget) const {
  for (; widget != nullptr && widget != this; widget = widget->parentWidget()) {
    const auto found = std::find(controls_.begin(), controls_.end(), widget);
    // The position in controls_ becomes the Control again, the reverse of the index_of used to
    // fill it.
    if (found != controls_.end()) return static_cast<Control>(found - controls_.begin());
  }
  return Control::主窗口;
}

// Growth is the parent's current size minus its form size: a parent 600 wide at the form size and
// now 700 gives 100. Because anchored_ holds parents first, a parent already has its new size when
// its children are placed.
void MainWindow::resizeEvent(QResizeEvent* event) {
  for (const Anchored& anchored : anchored_) {
    const QSize growth = anchored.widget->parentWidget()->size() - anchored.parent_initial;
    anchored.widget->setGeometry(placed(anchored.initial, anchored.anchoring, growth));
  }
  QWidget::resizeEvent(event);
}

// The handler runs first, and the close is always accepted, whatever the handler does.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (close_handler_) close_handler_();
  event->accept();
}

}  // namespace tarnlow
