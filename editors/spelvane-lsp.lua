-- Spelvane's language server in Neovim (0.7 or later): put this file into
-- ~/.config/nvim/plugin/; every TeX buffer then shows the findings as diagnostics, and
-- ":lua vim.lsp.buf.code_action()" on one offers its suggestions, "Add ... to the personal
-- list" and "Ignore ... in this document". Set vim.g.spelvane_lsp = { cmd = {...} } before
-- it loads to name the info file and word lists.
local settings = vim.g.spelvane_lsp or {}
local client_id = nil
vim.api.nvim_create_autocmd("FileType", {
  pattern = { "tex", "plaintex" },
  callback = function(args)
    if client_id == nil or vim.lsp.get_client_by_id(client_id) == nil then
      client_id = vim.lsp.start_client({
        name = "spelvane",
        cmd = settings.cmd or { "spelvane-lsp", "english.twl" },
        root_dir = vim.fn.getcwd(),
        init_options = settings.init_options,
      })
    end
    vim.lsp.buf_attach_client(args.buf, client_id)
  end,
})
