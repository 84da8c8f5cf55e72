--[[
polytag.lua: Greek in polytag's notation inside pandoc's Markdown.

    pandoc --lua-filter integrations/pandoc/polytag.lua notes.md -o notes.html

Code spans and code blocks with the class grc carry the notation verbatim,
`m^hnin >/aeide`{.grc}; spans and divs with the class, [m^hnin]{.grc}, are
converted from the text that pandoc's Markdown has already read. The Greek
comes out as text with lang="grc", which every writer of pandoc marks in its
own way. The conversion is polytag-filter's (POLYTAG_FILTER names the
program, polytag-filter on PATH by default). Mathematics between $ signs is
pandoc's and is left alone.

Each piece of Greek is checked first, as polytag-filter --check does, and
its errors, warnings and notes go to standard error in the filter's words,
at their place in the Markdown source where the reader gives one (the
commonmark_x and gfm readers with +sourcepos), or else with the Greek's own
text standing for its place. An error stops pandoc with status 1 once
every note has been said, and nothing is written. The metadata
`polytag-strict: true` makes a warning stop it too, and
`polytag-notation: extended` reads the extended notation.

The metadata polytag-elision chooses what the apostrophe key writes, as
polytag-filter's --elision does: psili (U+1FBF, the default), apostrophe
(U+2019), koronis (U+1FBD) or modifier (U+02BC); `polytag-nfc: true` or
`polytag-nfd: true` writes the Greek in Unicode NFC or NFD, as --nfc and
--nfd do.

    ---
    polytag-elision: apostrophe
    polytag-nfd: true
    ---

Part of polytag; MIT licence.
]]

PANDOC_VERSION:must_be_at_least '2.17'

local class = 'grc'
local program = os.getenv('POLYTAG_FILTER') or 'polytag-filter'

-- The document's settings, from its metadata (read before the Greek):
-- polytag-strict: true makes a warning of the check stop pandoc as an
-- error does; the others are polytag-filter's options of the same names,
-- polytag-NAME: VALUE for --NAME=VALUE and polytag-NAME: true for --NAME,
-- whose values polytag-filter itself judges. The notation is the check's
-- too; the rest are the conversion's.
local settings = {strict = false, check = {}, conversion = {}}
local metadata_options = {
  {name = 'notation', choice = true, checked = true},
  {name = 'elision', choice = true},
  {name = 'nfc'},
  {name = 'nfd'},
}
-- What the check found in the whole document.
local found = {errors = 0, warnings = 0}

-- A mistake of the filter's own, or of the Greek: said on standard error in
-- one line, and pandoc stops with status 1, writing nothing (no traceback:
-- the line is the whole story).
local function stop(message)
  io.stderr:write(message, '\n')
  os.exit(1)
end

-- polytag-filter's input for one piece of notation, and for each of its
-- bytes the byte of the text it stands for. A $ has no key inside the
-- Greek, so it closes the section, is written as $$ and opens it again; an
-- empty piece gets no section (for $$ outside one writes a $).
local function notation_input(text)
  local out, from, start = {}, {}, 1
  while true do
    local dollar = text:find('$', start, true)
    local piece = text:sub(start, (dollar or 0) - 1)
    if piece ~= '' then
      from[#from + 1] = start  -- the opening $ stands for the first letter
      for i = 0, #piece - 1 do from[#from + 1] = start + i end
      from[#from + 1] = start + #piece  -- and the closing one for what follows
      out[#out + 1] = '$' .. piece .. '$'
    end
    if not dollar then return table.concat(out), from end
    from[#from + 1], from[#from + 2] = dollar, dollar
    out[#out + 1] = '$$'
    start = dollar + 1
  end
end

-- The check's options: the notation of the metadata.
local function options()
  return {table.unpack(settings.check)}
end

-- The conversion's options: UTF-8, and every option of the metadata.
local function conversion_options()
  local list = {'--to=utf8', table.unpack(settings.check)}
  for _, option in ipairs(settings.conversion) do list[#list + 1] = option end
  return list
end

-- Why running polytag-filter failed, said in one line.
local function run_failure(input, failure)
  if type(failure) ~= 'table' then
    stop('polytag: cannot run ' .. program .. ' (POLYTAG_FILTER names the program to run): ' ..
         tostring(failure))
  end
  stop('polytag: ' .. program .. ' ended with status ' .. tostring(failure.error_code) ..
       ' on this Greek: ' .. input)
end

-- The document's name, for notes without a place in it.
local function document_path()
  local files = PANDOC_STATE.input_files
  return files and files[1] or '-'
end

-- Where an element starts in the Markdown source, from the data-pos that
-- the commonmark_x and gfm readers give it with +sourcepos: its path, line
-- and column (in characters), or nil.
local function place_of(attr, skip_lines, skip_columns)
  local pos = attr and attr.attributes['data-pos']
  if not pos then return nil end
  local path, line, column = pos:match('^(.*)@(%d+):(%d+)%-')
  if not path then
    path, line, column = document_path(), pos:match('^(%d+):(%d+)%-')
  end
  if not line then return nil end
  return {path = path, line = tonumber(line) + (skip_lines or 0),
          column = tonumber(column) + (skip_columns or 0)}
end

-- The place in the Markdown source of byte `at` of `text`, whose first byte
-- stands at `place` (a line and a column in characters, as pandoc's
-- sourcepos counts): the text's line ends are the source's.
local function source_place(text, at, place)
  local line, line_start = 0, 1
  for newline in text:sub(1, at - 1):gmatch('()\n') do
    line, line_start = line + 1, newline + 1
  end
  local column = (utf8.len(text:sub(line_start, at - 1)) or (at - line_start)) + 1
  if line == 0 then column = column + place.column - 1 end
  return place.line + line, column
end

-- polytag-filter --check on the text, its notes written to standard error
-- as the filter words them, each at its place in the Markdown source where
-- pandoc gives one (`place`), or else in the text itself, which stands for
-- its place. Returns whether the text holds an error.
local function check(text, place, input, from)
  -- The check's notes are on its standard error, which the shell brings to
  -- the pipe; its status is 1 after an error.
  local ok, result = pcall(pandoc.pipe, '/bin/sh',
                           {'-c', 'exec "$0" --check "$@" 2>&1', program, table.unpack(options())},
                           input)
  local output = ok and result or (type(result) == 'table' and result.error_code == 1 and
                                   result.output)
  if type(result) == 'table' and (result.error_code == 126 or result.error_code == 127) then
    -- The shell could not start the program, and says why.
    run_failure(input, (result.output:gsub('\n$', '')))
  end
  if not output then run_failure(input, result) end
  local input_lines = {1}
  for newline in input:gmatch('()\n') do input_lines[#input_lines + 1] = newline + 1 end
  local errors = 0
  for line in output:gmatch('[^\n]+') do
    local l, c, severity, rest = line:match('^%-:(%d+):(%d+): (%a+): (.*)$')
    if not l then stop('polytag: ' .. program .. ' --check wrote: ' .. line) end
    local at = from[math.min(#from, input_lines[tonumber(l)] + tonumber(c) - 1)] or #text + 1
    local where
    if place then
      local source_line, source_column = source_place(text, at, place)
      where = place.path .. ':' .. source_line .. ':' .. source_column
    else
      local text_line, text_column = source_place(text, at, {line = 1, column = 1})
      where = document_path() .. ': "' .. text:gsub('\n', '\\n') .. '":' .. text_line .. ':' ..
              text_column
    end
    io.stderr:write(where, ': ', severity, ': ', rest, '\n')
    if severity == 'error' then errors = errors + 1 end
    if severity == 'warning' then found.warnings = found.warnings + 1 end
  end
  found.errors = found.errors + errors
  return errors > 0
end

-- The Greek of `text`, checked first: text with an error is left as it is
-- (pandoc stops at the end, once every error has been said).
local function greek(text, place)
  local input, from = notation_input(text)
  if input == '' then return text end
  if check(text, place, input, from) then return text end
  local ok, result = pcall(pandoc.pipe, program, conversion_options(), input)
  if not ok then run_failure(input, result) end
  return result
end

-- Greek text as pandoc's inlines: words, spaces and line ends.
local function text_inlines(text)
  local inlines = pandoc.List()
  for word, gap in text:gmatch('([^ \t\r\n]*)([ \t\r\n]*)') do
    if word ~= '' then inlines:insert(pandoc.Str(word)) end
    if gap:find('\n') then
      inlines:insert(pandoc.SoftBreak())
    elseif gap ~= '' then
      inlines:insert(pandoc.Space())
    end
  end
  return inlines
end

-- The element's attributes without the class, and lang="grc" unless it names a language.
local function greek_attr(attr)
  local marked = pandoc.Attr(attr.identifier,
                             attr.classes:filter(function(c) return c ~= class end),
                             attr.attributes)
  if not marked.attributes.lang then marked.attributes.lang = class end
  return marked
end

local function has_class(el)
  return el.classes:includes(class)
end

-- Code spans and code blocks: the notation verbatim, the span's after its
-- backtick, the block's on the line after its fence. A block keeps its lines.
local function code_span(el)
  if not has_class(el) then return nil end
  local text = greek(el.text, place_of(el.attr, 0, 1))
  return pandoc.Span(text_inlines(text), greek_attr(el.attr))
end

local function code_block(el)
  if not has_class(el) then return nil end
  local lines = pandoc.List()
  for line in (greek(el.text, place_of(el.attr, 1, 0)) .. '\n'):gmatch('([^\n]*)\n') do
    lines:insert(text_inlines((line:gsub('\r$', ''))))
  end
  return pandoc.Div({pandoc.LineBlock(lines)}, greek_attr(el.attr))
end

-- What pandoc's Markdown made of a notation key before the filter saw the
-- text: the Greek is lost, so the span is refused with the way to write it.
local function misread(el)
  local t = el.t
  if t == 'Superscript' then return '^' .. pandoc.utils.stringify(el) .. '^ as superscript' end
  if t == 'Quoted' and el.quotetype == 'SingleQuote' then
    return "'" .. pandoc.utils.stringify(el.content) .. "' as quotation marks"
  end
  if t == 'RawInline' then return el.text .. ' as raw ' .. el.format end
  if t == 'Str' and (el.text:find('\u{2018}', 1, true) or el.text:find('\u{2019}', 1, true)) then
    return "' as a curly quote"
  end
end

-- Inlines that the text around them is converted without: mathematics and
-- the like keep their own meaning.
local kept = {Math = true, Note = true, LineBreak = true, Image = true, Cite = true}

-- The text of a run of words, its line ends kept.
local text_of = {
  Str = function(el) return el.text end,
  Code = function(el) return el.text end,
  Space = function() return ' ' end,
  SoftBreak = function() return '\n' end,
}

local function run_text(run)
  return table.concat(run:map(function(el) return text_of[el.t](el) end))
end

-- A span that +sourcepos puts around each word and space, to say where it
-- is: no formatting, so its content joins the text around it.
local function is_sourcepos(el)
  if el.t ~= 'Span' or el.identifier ~= '' or #el.classes > 0 then return false end
  local count = 0
  for _ in pairs(el.attributes) do count = count + 1 end
  return count == 1 and el.attributes['data-pos'] ~= nil
end

-- The inlines without their sourcepos spans, each with its place, if any.
local function unwrapped(inlines, place, out)
  out = out or pandoc.List()
  for _, el in ipairs(inlines) do
    if is_sourcepos(el) then
      unwrapped(el.content, place_of(el.attr), out)
    else
      out:insert({el = el, place = place_of(el.attr) or place})
    end
  end
  return out
end

-- Spans and divs: each run of text between formatting is converted from its
-- text; formatting keeps its place and its own text is converted in turn.
local function convert_inlines(inlines, whole, place)
  local out, run, run_place = pandoc.List(), pandoc.List(), nil
  local function flush()
    if #run > 0 then out:extend(text_inlines(greek(run_text(run), run_place))) end
    run, run_place = pandoc.List(), nil
  end
  for _, item in ipairs(unwrapped(inlines, place)) do
    local el = item.el
    local what = misread(el)
    if what then
      stop('polytag: pandoc\'s Markdown read ' .. what .. ' in the Greek "' .. whole ..
           '"; write it as a code span, `...`{.grc}')
    end
    if text_of[el.t] then
      if #run == 0 then run_place = item.place end
      run:insert(el)
    else
      flush()
      if not kept[el.t] and el.content then
        el.content = convert_inlines(el.content, whole, item.place)
      end
      if el.t == 'Span' and has_class(el) then el.attr = greek_attr(el.attr) end
      out:insert(el)
    end
  end
  flush()
  return out
end

local function greek_inlines(inlines, place)
  return convert_inlines(inlines, pandoc.utils.stringify(inlines), place)
end

local function span(el)
  if not has_class(el) then return nil end
  return pandoc.Span(greek_inlines(el.content, place_of(el.attr, 0, 1)), greek_attr(el.attr)),
         false
end

-- The blocks of a div: the text of its paragraphs, headings, line blocks,
-- quotations and lists is Greek; code blocks are Greek only with the class,
-- and what else it holds keeps its own meaning.
local greek_blocks

local function greek_block(block)
  local t = block.t
  if t == 'Para' or t == 'Plain' or t == 'Header' then
    block.content = greek_inlines(block.content)
  elseif t == 'LineBlock' then
    block.content = block.content:map(function(line) return greek_inlines(line) end)
  elseif t == 'BlockQuote' or t == 'Div' then
    block.content = greek_blocks(block.content)
  elseif t == 'BulletList' or t == 'OrderedList' then
    block.content = block.content:map(greek_blocks)
  elseif t == 'DefinitionList' then
    block.content = block.content:map(function(item)
      return {greek_inlines(item[1]), pandoc.List(item[2]):map(greek_blocks)}
    end)
  elseif t == 'CodeBlock' then
    return code_block(block) or block
  end
  if block.attr and has_class(block) then block.attr = greek_attr(block.attr) end
  return block
end

greek_blocks = function(blocks)
  return pandoc.List(blocks):map(greek_block)
end

local function div(el)
  if not has_class(el) then return nil end
  return pandoc.Div(greek_blocks(el.content), greek_attr(el.attr)), false
end

-- One option of the metadata, as polytag-filter's argument, or nil.
local function metadata_argument(meta, option)
  local value = meta['polytag-' .. option.name]
  if value == nil then return nil end
  local text = value == true and 'true' or value == false and 'false' or
               pandoc.utils.stringify(value)
  if option.choice then return '--' .. option.name .. '=' .. text, text end
  if text == 'true' then return '--' .. option.name, text end
  if text == 'false' then return nil end
  stop('polytag: the metadata polytag-' .. option.name .. ' is "' .. text ..
       '"; it takes true or false')
end

-- The settings, from the metadata, before any Greek is read. A value that
-- polytag-filter does not take is refused in its words.
local function read_settings(meta)
  for _, option in ipairs(metadata_options) do
    local argument, text = metadata_argument(meta, option)
    if argument then
      local list = option.checked and settings.check or settings.conversion
      list[#list + 1] = argument
      if not pcall(pandoc.pipe, program, conversion_options(), '') then
        stop('polytag: the metadata polytag-' .. option.name .. ' is "' .. text .. '", which ' ..
             program .. ' does not take (its words are above)')
      end
    end
  end
  local strict = meta['polytag-strict']
  settings.strict = strict == true or
                    (strict ~= nil and pandoc.utils.stringify(strict) == 'true')
end

-- Every note has been said: an error, or with polytag-strict a warning,
-- stops pandoc now, before it writes anything.
local function finish()
  if found.errors > 0 or (settings.strict and found.warnings > 0) then
    local function count(n, what) return n .. ' ' .. what .. (n == 1 and '' or 's') end
    local what = found.errors > 0 and count(found.errors, 'error') or
                 count(found.warnings, 'warning') .. ' (polytag-strict: true)'
    stop('polytag: ' .. what .. ' in the Greek of ' .. document_path() .. '; nothing was written')
  end
end

-- From the top down, so that a span or div is converted whole, before what it holds.
return {
  {Meta = read_settings},
  {traverse = 'topdown', Code = code_span, CodeBlock = code_block, Span = span, Div = div},
  {Pandoc = finish},
}
