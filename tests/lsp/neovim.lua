-- The editor server driven by a real client: Neovim's built-in LSP client, headless, on copies of the
-- bundled examples. Run by neovim.sh, which gives the environment: MODASP (the program), EXAMPLES
-- (the examples' folder), WORK (a scratch folder) and CASE (the case to run).
local modasp, examples, work, case = os.getenv("MODASP"), os.getenv("EXAMPLES"), os.getenv("WORK"), os.getenv("CASE")

local function fail(text)
  io.stderr:write("FAILED " .. case .. ": " .. text .. "\n")
  vim.cmd("cquit 1")
end

local function expect(what, got, wanted)
  if not vim.deep_equal(got, wanted) then
    fail(what .. ":\n  got    " .. vim.inspect(got) .. "\n  wanted " .. vim.inspect(wanted))
  end
end

local function wait_for(what, condition)
  if not vim.wait(10000, condition, 20) then fail("timed out waiting for " .. what) end
end

-- Opens a copy of an example and attaches the server to it; returns the client.
local function open(example)
  local path = work .. "/" .. example
  vim.fn.writefile(vim.fn.readfile(examples .. "/" .. example), path)
  vim.cmd("edit " .. vim.fn.fnameescape(path))
  local id = vim.lsp.start_client({ name = "modasp", cmd = { modasp, "--lsp" }, root_dir = work })
  if not id then fail("the server did not start") end
  vim.lsp.buf_attach_client(0, id)
  local client = vim.lsp.get_client_by_id(id)
  wait_for("initialize", function() return client.initialized end)
  return client
end

-- The buffer's diagnostics as {line, column, severity, code}, lines and byte columns 0-based.
local function diagnostics()
  local list = {}
  for _, d in ipairs(vim.diagnostic.get(0)) do
    local code = d.code or (d.user_data and d.user_data.lsp and d.user_data.lsp.code) or ""
    table.insert(list, { d.lnum, d.col, d.severity, code })
  end
  table.sort(list, function(a, b)
    if a[1] ~= b[1] then return a[1] < b[1] end
    if a[2] ~= b[2] then return a[2] < b[2] end
    return a[3] < b[3]
  end)
  return list
end

local function diagnostics_become(what, wanted)
  if not vim.wait(10000, function() return vim.deep_equal(diagnostics(), wanted) end, 20) then
    expect("diagnostics: " .. what, diagnostics(), wanted)
  end
end

-- The line (1-based) holding text, and the byte column (0-based) where it starts.
local function find(text)
  for i, line in ipairs(vim.api.nvim_buf_get_lines(0, 0, -1, false)) do
    local at = line:find(text, 1, true)
    if at then return i, at - 1 end
  end
  fail("no line holds " .. text)
end

local function params_at(text, offset)
  local line, column = find(text)
  vim.api.nvim_win_set_cursor(0, { line, column + (offset or 0) })
  return vim.lsp.util.make_position_params()
end

local function request(client, method, params)
  local answer, err = client.request_sync(method, params, 10000, 0)
  if not answer then fail(method .. ": " .. tostring(err)) end
  if answer.err then fail(method .. ": " .. vim.inspect(answer.err)) end
  return answer.result
end

local E, W, I = vim.diagnostic.severity.ERROR, vim.diagnostic.severity.WARN, vim.diagnostic.severity.INFO
local cases = {}

-- A typo and a half-typed statement are both diagnosed; the typo edited away, its warning goes; the
-- statement finished, so does the error.
function cases.typing()
  open("scheduling.ma")
  diagnostics_become("a clean example", {})
  local line = find("<- urgent(J) & start(J) = T & T >= 2.")
  vim.api.nvim_buf_set_lines(0, line - 1, line, false, { "<- urgnt(J) & start(J) = T & T >= 2." })
  local last = vim.api.nvim_buf_line_count(0)
  vim.api.nvim_buf_set_lines(0, last, last, false, { "late(J) <- start(J) = T" })
  -- The error and its note at the end of the half-typed statement, on its own line.
  diagnostics_become("the typo and the half-typed statement",
    { { line - 1, 3, W, "undefined" }, { last, 23, E, "" }, { last, 23, I, "" } })
  vim.api.nvim_buf_set_lines(0, line - 1, line, false, { "<- urgent(J) & start(J) = T & T >= 2." })
  diagnostics_become("the typo gone", { { last, 23, E, "" }, { last, 23, I, "" } })
  vim.api.nvim_buf_set_lines(0, last, last + 1, false, { "late(J) <- start(J) = T & T > 6." })
  diagnostics_become("the statement finished", {})
end

-- A statement half-typed between complete ones: its error alone, at the end of its own line; the
-- statements after it are read as written (the rule that gives moved the value true is not lost,
-- so no total warning comes with it). A half-typed statement whose next line is indented goes on
-- into it, and its error stands where the parse stopped.
function cases.half_typed()
  open("blocks_world.ma")
  diagnostics_become("a clean example", {})
  local line = find("move(B,L,T) -> moved(B,T).")
  vim.api.nvim_buf_set_lines(0, line - 1, line - 1, false, { "<- move(B,L,T) & on(B," })
  diagnostics_become("the half-typed statement alone", { { line - 1, 22, E, "" } })
  vim.api.nvim_buf_set_lines(0, line, line + 1, false, { "  move(B,L,T) -> moved(B,T)." })
  local moved, column = find("moved(block, astep) :: boolean")
  diagnostics_become("an indented continuation", { { moved - 1, column, W, "total" }, { line, 14, E, "" } })
  vim.api.nvim_buf_set_lines(0, line - 1, line + 1, false, { "move(B,L,T) -> moved(B,T)." })
  diagnostics_become("the statement taken back", {})
end

-- Hover, definition (the client jumps) and references, against the text itself.
function cases.navigation()
  local client = open("scheduling.ma")
  local hover = request(client, "textDocument/hover", params_at("{start(J) = T}.", 1))
  expect("hover on a constant", hover.contents.value, "start(job) :: hour")
  hover = request(client, "textDocument/hover", params_at("<- urgent(J) & start", 3))
  expect("hover on a sort", hover.contents.value, "sort urgent: 1 named object\nsupersorts: job\nsubsorts: none")
  hover = request(client, "textDocument/hover", params_at("{runs_on(J) = M}.", 14))
  expect("hover on a variable", hover.contents.value, "M :: machine")

  params_at("busy(M,U) <- runs_on(J)", 14)
  vim.lsp.buf.definition()
  local decl_line, decl_column = find("runs_on(job) :: machine")
  wait_for("the jump to the declaration", function()
    local at = vim.api.nvim_win_get_cursor(0)
    return at[1] == decl_line and at[2] == decl_column
  end)

  -- Every "late(" of the model, outside comments: the declaration and each use.
  local wanted = {}
  for i, text in ipairs(vim.api.nvim_buf_get_lines(0, 0, -1, false)) do
    local code = text:gsub("%%.*", "")
    local from = 1
    while true do
      local at = code:find("%f[%w_]late%(", from)
      if not at then break end
      table.insert(wanted, { i - 1, at - 1 })
      from = at + 1
    end
  end
  local params = params_at("late(J) -> -urgent(J).")
  params.context = { includeDeclaration = true }
  local got = {}
  for _, r in ipairs(request(client, "textDocument/references", params)) do
    table.insert(got, { r.range.start.line, r.range.start.character })
  end
  table.sort(got, function(a, b) return a[1] < b[1] or (a[1] == b[1] and a[2] < b[2]) end)
  expect("references of late", got, wanted)
end

-- Rename through the client: every use, the declaration and the #show line; the model stays clean.
function cases.rename()
  open("scheduling_plan.ma")
  diagnostics_become("a clean example", {})
  params_at("{runs_on(J) = M}.", 2)
  vim.lsp.buf.rename("assigned")
  wait_for("the rename", function()
    return table.concat(vim.api.nvim_buf_get_lines(0, 0, -1, false), "\n"):find("runs_on") == nil
  end)
  find("#show start/2. #show assigned/2. #show late/2.")
  find(":- constants assigned(job) :: machine; late(job) :: boolean.")
  find("<- assigned(J) = M & assigned(K) = M & J != K")
  diagnostics_become("the renamed model still clean", {})
end

-- The document's symbols by kind, and completion with the declarations as detail.
function cases.symbols()
  local client = open("colouring_choice.ma")
  local got = {}
  for _, s in ipairs(request(client, "textDocument/documentSymbol", { textDocument = vim.lsp.util.make_text_document_params() })) do
    table.insert(got, { s.name, s.kind, s.detail })
  end
  local kinds = vim.lsp.protocol.SymbolKind
  expect("symbols", got, {
    { "node", kinds.Class, "sort node" }, { "colour", kinds.Class, "sort colour" },
    { "edge/2", kinds.Function, "edge(node, node) :: boolean" }, { "paint/1", kinds.Function, "paint(node) :: colour" },
    { "X", kinds.Variable, "X :: node" }, { "Y", kinds.Variable, "Y :: node" }, { "C", kinds.Variable, "C :: colour" },
  })
  local items = request(client, "textDocument/completion", params_at("{paint(X) = C}.", 1))
  local details = {}
  for _, item in ipairs(items.items or items) do details[item.label] = item.detail end
  expect("completion", details, {
    node = "sort node", colour = "sort colour", red = "red :: colour", green = "green :: colour", blue = "blue :: colour",
    edge = "edge(node, node) :: boolean", paint = "paint(node) :: colour", X = "X :: node", Y = "Y :: node", C = "C :: colour",
  })
end

-- Hover on a sort of numbers and on a #const name; completion after "paint(X) = " in a statement
-- being typed offers the value sort's objects (its subsorts' too) and variables, and nothing else.
function cases.places()
  local client = open("graph_colouring.ma")
  diagnostics_become("a clean example", {})
  local hover = request(client, "textDocument/hover", params_at(":- sorts node", 9))
  expect("hover on a sort of numbers", hover.contents.value, "sort node: 1..n (1..6), 6 objects\nsupersorts: none\nsubsorts: none")
  hover = request(client, "textDocument/hover", params_at("#const n = 6.", 7))
  expect("hover on a #const name", hover.contents.value, "#const n = 6")
  local last = vim.api.nvim_buf_line_count(0)
  vim.api.nvim_buf_set_lines(0, last, last, false, { "<- paint(X) = " })
  wait_for("the half-typed statement diagnosed", function() return #diagnostics() > 0 end)
  local items = request(client, "textDocument/completion",
    { textDocument = vim.lsp.util.make_text_document_params(), position = { line = last, character = 14 } })
  local got = {}
  for _, item in ipairs(items.items or items) do table.insert(got, item.label) end
  table.sort(got)
  expect("completion after paint(X) = ", got, { "C", "D", "blue", "gold", "green", "red" })
end

-- Quick fixes: a misspelt object and a constraint begun with ':-' each get the fix their diagnostic
-- carries, which the client applies; a warning without a fix offers none.
function cases.quickfix()
  local client = open("colouring_choice.ma")
  local last = vim.api.nvim_buf_line_count(0)
  vim.api.nvim_buf_set_lines(0, last, last, false,
    { "<- paint(1) = rde.", ":- paint(2) = blue & paint(3) = blue.", "<- paint(4) = C & pain(5) = C." })
  diagnostics_become("the three mistakes", {
    { last, 14, W, "value" }, { last + 1, 3, E, "" }, { last + 1, 3, I, "" }, { last + 2, 18, W, "equation" } })
  -- The actions for a line, as the client asks for them, with the line's diagnostics.
  local function actions_on(line)
    local params = vim.lsp.util.make_range_params()
    params.range = { start = { line = line, character = 0 }, ["end"] = { line = line, character = 0 } }
    params.range["end"].character = #vim.api.nvim_buf_get_lines(0, line, line + 1, false)[1]
    params.context = { diagnostics = vim.lsp.diagnostic.get_line_diagnostics(0, line) }
    return request(client, "textDocument/codeAction", params)
  end
  local titles = {}
  for _, line in ipairs({ last, last + 1, last + 2 }) do
    for _, action in ipairs(actions_on(line)) do
      table.insert(titles, action.title)
      vim.lsp.util.apply_workspace_edit(action.edit, "utf-16")
    end
  end
  expect("the fixes offered", titles, { "Replace 'rde' with 'red'", "Replace ':-' with '<-'" })
  expect("the fixed lines", vim.api.nvim_buf_get_lines(0, last, last + 2, false),
    { "<- paint(1) = red.", "<- paint(2) = blue & paint(3) = blue." })
  diagnostics_become("only the warning without a fix", { { last + 2, 18, W, "equation" } })
end

-- Semantic tokens by a raw request (this client has no use of its own for them), decoded with the
-- legend the server announced: each name of the model outside comments, and nothing else, is a
-- token of its kind.
function cases.tokens()
  local client = open("colouring_choice.ma")
  local legend = client.server_capabilities.semanticTokensProvider.legend
  local answers = vim.lsp.buf_request_sync(0, "textDocument/semanticTokens/full",
    { textDocument = vim.lsp.util.make_text_document_params() }, 10000)
  if not answers or not answers[client.id] or answers[client.id].err then fail("no semantic tokens") end
  local data = answers[client.id].result.data
  local got, line, start = {}, 0, 0
  for i = 1, #data, 5 do
    line = line + data[i]
    start = data[i] == 0 and start + data[i + 1] or data[i + 1]
    local text = vim.api.nvim_buf_get_lines(0, line, line + 1, false)[1]:sub(start + 1, start + data[i + 2])
    table.insert(got, { line, start, text, legend.tokenTypes[data[i + 3] + 1] })
  end
  local kinds = { node = "type", colour = "type", red = "enumMember", green = "enumMember", blue = "enumMember",
                  edge = "function", paint = "function", X = "variable", Y = "variable", C = "variable" }
  local wanted = {}
  for i, text in ipairs(vim.api.nvim_buf_get_lines(0, 0, -1, false)) do
    local code = text:gsub("%%.*", "")
    for at, word in code:gmatch("()%f[%w_]([%a_][%w_]*)") do
      if kinds[word] then table.insert(wanted, { i - 1, at - 1, word, kinds[word] }) end
    end
  end
  expect("tokens", got, wanted)
end

local ok, err = pcall(cases[case])
if not ok then fail(tostring(err)) end
for _, client in ipairs(vim.lsp.get_active_clients()) do client.stop() end
vim.cmd("qall!")
