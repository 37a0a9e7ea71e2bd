-- Neovim's own client with the recipe of editors/: opens the document, waits for the
-- diagnostics and compares their places (after a tab and after ä), applies a suggestion,
-- "ignore in this document" and "add to the personal list", and writes what it saw into the
-- result file. Environment: SPELVANE_LSP, INFO, LIST, PERSONAL, DOC, RESULT, RECIPE.
local env = vim.env
local lines = {}
local function note(text) table.insert(lines, text) end

local function diagnostics()
  local out = {}
  for _, d in ipairs(vim.diagnostic.get(0)) do
    table.insert(out, string.format("%d:%d-%d %s", d.lnum, d.col, d.end_col, d.message))
  end
  table.sort(out)
  return table.concat(out, "|")
end

local function wait_for(what, test)
  if not vim.wait(20000, test, 50) then note("timed out waiting for " .. what) end
end

-- Picks the code action with this title when the client asks which one.
local function apply(line, col, title)
  vim.api.nvim_win_set_cursor(0, { line, col })
  vim.ui.select = function(items, _, on_choice)
    for i, item in ipairs(items) do
      if item[2].title == title then return on_choice(item, i) end
    end
    note("no code action " .. title)
    on_choice(nil, nil)
  end
  vim.lsp.buf.code_action()
end

vim.g.spelvane_lsp = { cmd = { env.SPELVANE_LSP, "-i", env.INFO, "-l", env.PERSONAL, env.LIST } }
vim.cmd("filetype on")
vim.cmd("luafile " .. env.RECIPE)
vim.cmd("edit " .. env.DOC)
wait_for("the diagnostics", function() return #vim.diagnostic.get(0) >= 3 end)
note("opened " .. diagnostics())

apply(2, 7, "Change to text")
wait_for("the suggestion", function() return vim.fn.getline(2):find("text and") ~= nil end)
note("suggestion " .. vim.fn.getline(2))
wait_for("the check after the suggestion", function() return not diagnostics():find("tezt") end)
note("changed " .. diagnostics())

apply(1, 7, "Ignore teh in this document")
wait_for("the declaration", function() return vim.fn.getline(1) == "% spelvane: words teh" end)
note("ignored " .. vim.fn.getline(1))
wait_for("the check after the declaration", function() return not diagnostics():find("teh") end)
note("declared " .. diagnostics())

local line = vim.fn.search("K\195\164se", "nw")
apply(line, 2, "Add K\195\164se to the personal list")
wait_for("the personal list", function() return not diagnostics():find("K\195\164se") end)
note("added " .. (diagnostics() == "" and "nothing left" or diagnostics()))
note("personal " .. table.concat(vim.fn.readfile(env.PERSONAL), "|"))

vim.fn.writefile(lines, env.RESULT)
vim.cmd("qall!")
