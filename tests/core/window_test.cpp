/*
 * Feeds made-up system events to CWindow::HandleEvent and checks the window position and quit flag
 * they leave behind.
 */
#include <gtest/gtest.h>

#include "core/window.h"
#include "platform/system/window.h"

TEST(WindowInput, DragMovesByTheMouseMovementAndEscapeQuits) {
  // This state is static and outlives a test, so the starting values are set here.
  CWindow::X = 100;
  CWindow::Y = 50;
  CWindow::Draggable = true;
  CWindow::Dragging = false;
  auto event = [](SysEventType type, int x = 0, int y = 0, int key = 0) {
    SysEvent e;
    e.Type = type;
    e.X = x;
    e.Y = y;
    e.Key = key;
    CWindow::HandleEvent(e);
  };

  event(SysEventType::MouseMove, 30, 30); // no drag yet
  EXPECT_EQ(CWindow::X, 100);
  // Sets the drag point; the move to (15, 18) then shifts the window by (5, -2).
  event(SysEventType::MouseDown, 10, 20);
  event(SysEventType::MouseMove, 15, 18);
  EXPECT_EQ(CWindow::X, 105);
  EXPECT_EQ(CWindow::Y, 48);
  event(SysEventType::MouseUp, 12, 25); // the window followed, so the drag point is still (10, 20)
  EXPECT_EQ(CWindow::X, 107);
  EXPECT_EQ(CWindow::Y, 53);
  EXPECT_FALSE(CWindow::Dragging);

  QuitRequested = 0;
  event(SysEventType::CloseRequest);
  event(SysEventType::KeyDown, 0, 0, 115); // F4
  EXPECT_EQ(QuitRequested, 0) << "the window manager's close and Alt+F4 do nothing";
  event(SysEventType::KeyDown, 0, 0, 27);
  EXPECT_NE(QuitRequested, 0);
  // The flag is global; later tests must not find it set.
  QuitRequested = 0;
}
