#!/usr/bin/env python3
"""Under a Chinese locale the toolkit's own texts (the question's Yes and No,
the save dialog) are Chinese too, and the pages are told the player's
language; screenshots of both for each locale, kept with VEXA_E2E_KEEP=1.
The dialog's own settings stay in the launcher's private folder."""

import pathlib
import unittest

import harness as h

SAVE_TITLE = "儲存檔案"


class LocaleTest(unittest.TestCase):
    def run_in(self, locale):
        """The launcher under `locale`; returns (language the page was told,
        the close question's picture, the save dialog's picture)."""
        if not h.DEBUG_PORT:
            raise unittest.SkipTest("this build has no debugging endpoint")
        h.require_tools()
        with h.Session((1366, 768)) as s:
            h.wait_port_free(h.DEBUG_PORT, h.START_TIMEOUT)
            s.start_launcher(extra_env={"LANG": locale, "LC_ALL": locale, "LANGUAGE": ""})
            s.wait_window(h.PORTAL_NAME)
            s.wait_beacon(h.MINI_BEACON)
            with h.DevToolsPage(s.debug_page(self.launcher_of(s))["webSocketDebuggerUrl"]) as mini:
                h.wait_until(lambda: mini.evaluate("document.readyState === 'complete'"), h.START_TIMEOUT, "the mini page")
                language = mini.evaluate("navigator.language")
                s.click(*h.centre(h.button("close").rect))
                box = s.wait_window(h.QUESTION_TITLE, h.SHORT_TIMEOUT)
                question = self.picture(s, box, "close-question-" + locale)
                s.key(box, "Escape")
                h.wait_until(lambda: not s.windows(h.QUESTION_TITLE), h.SHORT_TIMEOUT, "the question to go")
                x, y = mini.evaluate("(function(){var r=document.getElementById('download').getBoundingClientRect();"
                                     "return [Math.round(r.x+r.width/2), Math.round(r.y+r.height/2)];})()")
                h.click_page(s, mini, h.BROWSER_RECT[0] + x, h.BROWSER_RECT[1] + y)
                dialog = s.wait_window(SAVE_TITLE, h.SHORT_TIMEOUT)
                saving = self.picture(s, dialog, "save-dialog-" + locale)
                s.key(dialog, "Escape")
            # The dialog keeps its settings in the launcher's private folder,
            # and the engine made no folder of its own in the home folder.
            home = pathlib.Path(self.launcher_of(s).home)
            h.wait_until(lambda: (home.joinpath(*h.CACHE_FOLDER) / "QtProject.conf").exists(), h.SHORT_TIMEOUT,
                         "the save dialog's settings in the private folder")
            self.assertFalse((home / ".config" / "QtProject.conf").exists())
            self.assertFalse((home / ".local" / "share" / "VexaClient").exists())
            return language, question, saving

    @staticmethod
    def launcher_of(s):
        return s.launchers[-1]

    @staticmethod
    def picture(s, window, name):
        """The window's pixels once they no longer change, kept as `name`."""
        state = {"last": None}

        def settled():
            shot = s.screenshot()
            x, y, w, hgt = s.geometry(window)
            rows = b"".join(shot.span(r, x, x + w) for r in range(y, y + hgt))
            same, state["last"] = rows == state["last"], rows
            return same and rows

        rows = h.wait_until(settled, h.SHORT_TIMEOUT, "%s to settle" % name, interval=0.3)
        h.subprocess.run(["import", "-window", "root", str(s.dir / (name + ".png"))], env=s.env(), check=False,
                         timeout=h.SHORT_TIMEOUT)
        return rows

    def test_chinese_locales_get_chinese_dialogs(self):
        _, question_c, saving_c = self.run_in("C.UTF-8")
        for locale, languages in (("zh_TW.UTF-8", ("zh-TW",)), ("zh_CN.UTF-8", ("zh-CN", "zh"))):
            with self.subTest(locale):
                told, question, saving = self.run_in(locale)
                self.assertIn(told, languages)
                # The texts drawn differ from the untranslated ones.
                self.assertNotEqual(question, question_c, "the question's buttons are untranslated")
                self.assertNotEqual(saving, saving_c, "the save dialog is untranslated")


if __name__ == "__main__":
    h.main()
