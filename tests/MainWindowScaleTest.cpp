// The window's captions as drawn on a HiDPI desktop, read from a screenshot. The process runs
// under one QT_SCALE_FACTOR (see tests/CMakeLists.txt): Qt reads it once, when the application
// object is made.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/ThSort.h"
#include "platform/window/Forms.h"
#include "tests/support/FakeTimeServices.h"
#include "tests/support/GuiTestSupport.h"

namespace {

using gui_test::Find;

// The dark pixels' bounding box inside `area` (device pixels) of `shot`.
QRect InkWithin(const QImage& shot, const QRect& area) {
  QRect ink;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (qGray(shot.pixel(x, y)) < 128) {
        ink |= QRect(x, y, 1, 1);
      }
    }
  }
  return ink;
}

// The room a control leaves for its caption, in the window's logical pixels.
QRect CaptionRoom(QWidget* control) {
  QRect room = control->contentsRect();
  QStyleOptionButton option;
  option.initFrom(control);
  if (auto* box = qobject_cast<QCheckBox*>(control)) {
    option.text = box->text();
    room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
  } else if (auto* button = qobject_cast<QPushButton*>(control)) {
    room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  }
  return room.translated(control->mapTo(control->window(), QPoint(0, 0)));
}

// Each caption drawn as wide and as tall as the layout measured it, scaled to device pixels,
// and inside its room. A bitmap face drawn at a size it does not hold keeps its glyphs at their
// own size while the advances scale: the text then spans the layout's width letter-spaced, with
// glyphs a scale factor too small.
TEST(ScaledWindowTest, CaptionsAreDrawnAtTheLayoutsSizeInsideTheirRoom) {
  const char* factor = std::getenv("QT_SCALE_FACTOR");
  ASSERT_NE(factor, nullptr) << "run under a QT_SCALE_FACTOR";
  fake_time::Reset();
  plat::FormatSettings = {".", ","};
  plat::TMemoryRegistry registry = gui_test::TypicalMachineRegistry();
  plat::TScopedRegistry useHive(registry);
  gui_test::ModalBoxAnswerer answerer;
  plat::Application->CreateForm(frmThreads);
  QWidget* window = gui_test::MainWindow();
  ASSERT_NE(window, nullptr);
  const qreal scale = window->devicePixelRatioF();
  ASSERT_DOUBLE_EQ(scale, std::atof(factor));
  // A focus frame would be ink around the focused caption.
  if (QWidget* focus = QApplication::focusWidget()) {
    focus->clearFocus();
  }
  const QImage shot = window->grab().toImage();
  ASSERT_EQ(shot.width(), std::lround(window->width() * scale));

  for (const char* name : {"StartBtn", "chkboxSort", "chkboxFib", "Label1"}) {
    SCOPED_TRACE(name);
    auto* control = Find<QWidget>(name);
    ASSERT_NE(control, nullptr);
    QString text = control->property("text").toString();
    text.remove(QLatin1Char('&'));
    const QRectF laidOut = QFontMetricsF(control->font()).tightBoundingRect(text);
    const QRect room = CaptionRoom(control);
    const QRect roomOnScreen(
        QPoint(std::lround(room.left() * scale), std::lround(room.top() * scale)),
        QPoint(std::lround((room.right() + 1) * scale) - 1,
               std::lround((room.bottom() + 1) * scale) - 1));
    const QRect ink = InkWithin(shot, roomOnScreen);
    ASSERT_FALSE(ink.isEmpty());
    std::printf("%s at %.1fx: drawn %dx%d px, laid out %.0fx%.0f, room %d px\n", name, scale,
                ink.width(), ink.height(), laidOut.width() * scale, laidOut.height() * scale,
                roomOnScreen.width());
    EXPECT_LT(ink.right(), roomOnScreen.right()) << "clipped at the room's end";
    EXPECT_NEAR(ink.width(), laidOut.width() * scale, 0.1 * laidOut.width() * scale);
    EXPECT_NEAR(ink.height(), laidOut.height() * scale, 0.25 * laidOut.height() * scale);
  }
  plat::Application->DestroyMainForm();
}

}  // namespace
