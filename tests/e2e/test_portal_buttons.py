"""The portal's picture buttons: pages for the user's browser, and home."""

import harness as h


def shows_bitmap(shot, rect, bitmap):
    left, top, right, bottom = rect
    return all(shot.pixel(x, y) == bitmap.pixel(x - left, y - top)
               for y in range(top, min(bottom, top + bitmap.height))
               for x in range(left, min(right, left + bitmap.width)))


class PortalButtonsTest(h.PortalTestCase):
    # The endpoint only for the home button's test; a build without one runs the others.
    portal_options = {"debug_port": bool(h.DEBUG_PORT)}

    def test_page_buttons_hand_their_address_to_the_users_browser(self):
        s = self.session
        cases = (
            ("service", "http://%s/service/online" % h.WEB_HOST),
            ("payment", "https://%s/payment/esafe_webatm?game_id=79" % h.WEB_HOST),
            ("fans", h.FAN_PAGE),
            ("official", "http://%s/" % h.WEB_HOST),
        )
        beacons = s.beacons()
        for role, address in cases:
            with self.subTest(button=role):
                before = len(s.opened())
                s.click(*h.centre(h.button(role).rect))
                calls = h.wait_until(lambda: s.opened()[before:], h.SHORT_TIMEOUT,
                                     "the %s button to call the user's browser" % role)
                self.assertEqual(calls, [[address]])
        self.assertEqual(s.opened(), [[a] for _, a in cases])
        # The user's browser does not start as one of the launcher's helpers.
        self.assertEqual(s.opened_engine_variables(), [])
        # The portal's own browser stays where it was.
        self.assertEqual(s.beacons(), beacons)
        self.assertTrue(self.launcher.running())

    def test_home_button_returns_the_browser_to_the_mini_page(self):
        if not h.DEBUG_PORT:
            self.skipTest("this build has no debugging endpoint")
        s = self.session
        page = s.debug_page(self.launcher)
        with h.DevToolsPage(page["webSocketDebuggerUrl"]) as tools:
            tools.evaluate("location.href = '/static'")
            s.wait_beacon("static")
            loads = s.beacons().get(h.MINI_BEACON, 0)
            home = h.button("home")
            x, y = h.centre(home.rect)
            s.x("xdotool", "mousemove", str(x), str(y), "mousedown", "1")
            try:
                pressed = h.Bitmap(home.pressed)
                h.wait_until(lambda: shows_bitmap(s.screenshot(), home.rect, pressed), h.SHORT_TIMEOUT,
                             "the home button's pressed image while the mouse is down", interval=0.2)
            finally:
                s.x("xdotool", "mouseup", "1")
            s.wait_beacon(h.MINI_BEACON, loads + 1, h.SHORT_TIMEOUT)
            self.assertEqual(tools.evaluate("location.href"), h.MINI_URL)
            normal = h.Bitmap(home.normal)
            h.wait_until(lambda: shows_bitmap(s.screenshot(), home.rect, normal), h.SHORT_TIMEOUT,
                         "the home button's normal image after release", interval=0.2)


if __name__ == "__main__":
    h.main()
