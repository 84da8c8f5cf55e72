#!/usr/bin/env python3
"""A real editor: headless Neovim, set up with the Neovim 0.7 settings of
docs/editors.md (its first ```lua block, as it is), opens a page with
slips. The test reads vim.diagnostic.get(), checks each diagnostic's line,
column and code, applies a quick fix and fix all as Neovim applies a
workspace edit, saves, and checks the saved text.

Usage: neovim_test.py POLYTAG-LSP docs/editors.md
Exits with status 77, which CTest counts as skipped, when Neovim is missing.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import unittest

from harness import DocumentCase

SERVER = os.path.abspath(sys.argv.pop(1))
PAGE = os.path.abspath(sys.argv.pop(1))
NVIM = shutil.which("nvim")

# Curly quotes, a dash and an accented letter before the slips, which a
# column counted in characters would put late.
SLIPS = "<p>“Man” — é $a>/ndra$ $m^hnin$</p>\n<p>$l/ogos]$ $*m^hnin$</p>\n"
# (line, byte column, code), from 0, as vim.diagnostic.get() counts them.
EXPECTED = [
    (0, SLIPS.encode().index(b"ndra$"), "invalid-combination"),
    (1, 9, "sigma-before-bracket"),
    (1, 14, "beta-code"),
]
AFTER_ONE_FIX = SLIPS.replace("a>/ndra", ">/andra")
FIXED = "<p>“Man” — é $>/andra$ $m^hnin$</p>\n<p>$l/ogoj]$ $M^hnin$</p>\n"

# What the editor does, in Lua: wait for the diagnostics, write them down,
# apply the quick fix of the first and save; then fix all and save again.
SCRIPT = r"""
local function wait_for(count)
  vim.wait(10000, function() return #vim.diagnostic.get(0) == count end, 20)
end
local function write_json(name, value)
  local f = io.open(name, "w"); f:write(vim.fn.json_encode(value)); f:close()
end
local function actions(kind, diagnostic)
  local client = vim.lsp.get_active_clients()[1]
  local at = { line = diagnostic.lnum, character = 0 }
  local params = {
    textDocument = vim.lsp.util.make_text_document_params(),
    range = { start = at, ["end"] = { line = diagnostic.lnum, character = 200 } },
    context = { diagnostics = {}, only = { kind } },
  }
  local answers = vim.lsp.buf_request_sync(0, "textDocument/codeAction", params, 5000)
  for _, answer in pairs(answers or {}) do
    for _, action in ipairs(answer.result or {}) do
      vim.lsp.util.apply_workspace_edit(action.edit, client.offset_encoding)
      return
    end
  end
end
wait_for(3)
local found = {}
for _, d in ipairs(vim.diagnostic.get(0)) do
  table.insert(found, { d.lnum, d.col, d.code or d.user_data.lsp.code })
end
write_json("diagnostics.json", found)
actions("quickfix", vim.diagnostic.get(0)[1])
vim.cmd("write one-fix.txt")
wait_for(2)
actions("source.fixAll", vim.diagnostic.get(0)[1])
vim.cmd("write")
vim.cmd("qa!")
"""


def neovim_settings():
    with open(PAGE, encoding="utf-8") as f:
        found = re.search(r"^```lua\n(.*?)^```$", f.read(), re.M | re.S)
    if not found:
        raise AssertionError("docs/editors.md has no ```lua block")
    return found.group(1)


class Neovim(DocumentCase):
    def test_diagnostics_a_quick_fix_and_fix_all(self):
        self.write("init.lua", neovim_settings().encode())
        self.write("test.lua", SCRIPT.encode())
        self.write("slips.txt", SLIPS.encode())
        env = dict(os.environ, PATH=os.path.dirname(SERVER) + os.pathsep + os.environ["PATH"],
                   HOME=self.dir, XDG_CONFIG_HOME=self.path("config"),
                   XDG_DATA_HOME=self.path("data"), XDG_STATE_HOME=self.path("state"),
                   XDG_CACHE_HOME=self.path("cache"))
        run = subprocess.run([NVIM, "--headless", "-u", "init.lua", "-c", "luafile test.lua",
                              "slips.txt"], cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(self.path("diagnostics.json"), encoding="utf-8") as f:
            self.assertEqual([tuple(d) for d in json.load(f)], EXPECTED)
        self.assertEqual(self.read("one-fix.txt").decode("utf-8"), AFTER_ONE_FIX)
        self.assertEqual(self.read("slips.txt").decode("utf-8"), FIXED)


if __name__ == "__main__":
    if not NVIM:
        print("Neovim is missing: the editor test is skipped (Debian: neovim)")
        sys.exit(77)
    unittest.main()
