--[[
polytag.lua: Greek in polytag's notation inside pandoc's Markdown.

    pandoc --lua-filter integrations/pandoc/polytag.lua notes.md -o notes.html

Code spans and code blocks with the class grc carry the notation verbatim,
`m^hnin >/aeide`{.grc}; spans and divs with the class, [m^hnin]{.grc}, are
converted from the text that pandoc's Markdown has already read. The Greek
comes out as text with lang="grc", which every writer of pandoc marks in its
own way. The conversion is polytag-filter's (POLYTAG_FILTER names the
program, polytag-filter on PATH by default); its report of a mistake stops
pandoc. Mathematics between $ signs is pandoc's and is left alone.

The metadata polytag-elision chooses what the apostrophe key writes, as
polytag-filter's --elision does: psili (U+1FBF, the default), apostrophe
(U+2019), koronis (U+1FBD) or modifier (U+02BC).

    ---
    polytag-elision: apostrophe
    ---

Part of polytag; MIT licence.
]]

PANDOC_VERSION:must_be_at_least '2.17'

local class = 'grc'
local program = os.getenv('POLYTAG_FILTER') or 'polytag-filter'

-- polytag-filter's input for one piece of notation. A $ has no key inside
-- the Greek, so it closes the section, is written as $$ and opens it again;
-- an empty piece gets no section (for $$ outside one writes a $).
local function notation_input(text)
  local out, start = {}, 1
  while true do
    local dollar = text:find('$', start, true)
    local piece = text:sub(start, (dollar or 0) - 1)
    if piece ~= '' then out[#out + 1] = '$' .. piece .. '$' end
    if not dollar then return table.concat(out) end
    out[#out + 1] = '$$'
    start = dollar + 1
  end
end

local function stop(message)
  error(message, 0)
end

-- Why pandoc.pipe failed. polytag-filter's report is already on standard
-- error (the pipe leaves it there), so this shows the text that it counts in.
local function conversion_failure(input, failure)
  if type(failure) ~= 'table' then
    stop('polytag: cannot run ' .. program .. ' (POLYTAG_FILTER names the program to run): ' ..
         tostring(failure))
  elseif failure.error_code == 1 then
    stop('polytag: the mistake reported above is in this Greek, where its line and column count: ' ..
         input)
  end
  stop('polytag: ' .. program .. ' ended with status ' .. tostring(failure.error_code) ..
       ' on this Greek: ' .. input)
end

-- polytag-filter's options: UTF-8, and the elision mark of the metadata.
local options = {'--to=utf8'}

local function greek(text)
  local input = notation_input(text)
  if input == '' then return text end
  local ok, result = pcall(pandoc.pipe, program, options, input)
  if not ok then conversion_failure(input, result) end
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

-- Code spans and code blocks: the notation verbatim. A block keeps its lines.
local function code_span(el)
  if has_class(el) then return pandoc.Span(text_inlines(greek(el.text)), greek_attr(el.attr)) end
end

local function code_block(el)
  if not has_class(el) then return nil end
  local lines = pandoc.List()
  for line in (greek(el.text) .. '\n'):gmatch('([^\n]*)\n') do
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

-- Spans and divs: each run of text between formatting is converted from its
-- text; formatting keeps its place and its own text is converted in turn.
local function convert_inlines(inlines, whole)
  local out, run = pandoc.List(), pandoc.List()
  local function flush()
    if #run > 0 then out:extend(text_inlines(greek(run_text(run)))) end
    run = pandoc.List()
  end
  for _, el in ipairs(inlines) do
    local what = misread(el)
    if what then
      stop('polytag: pandoc\'s Markdown read ' .. what .. ' in the Greek "' .. whole ..
           '"; write it as a code span, `...`{.grc}')
    end
    if text_of[el.t] then
      run:insert(el)
    else
      flush()
      if not kept[el.t] and el.content then el.content = convert_inlines(el.content, whole) end
      if el.t == 'Span' and has_class(el) then el.attr = greek_attr(el.attr) end
      out:insert(el)
    end
  end
  flush()
  return out
end

local function greek_inlines(inlines)
  return convert_inlines(inlines, pandoc.utils.stringify(inlines))
end

local function span(el)
  if not has_class(el) then return nil end
  return pandoc.Span(greek_inlines(el.content), greek_attr(el.attr)), false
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
    block.content = block.content:map(greek_inlines)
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

-- The metadata's elision mark, before any Greek is converted. A value that
-- polytag-filter does not take is refused in its words, on standard error.
local function meta(m)
  local elision = m['polytag-elision']
  if elision == nil then return nil end
  local value = pandoc.utils.stringify(elision)
  options = {'--to=utf8', '--elision=' .. value}
  local ok = pcall(pandoc.pipe, program, options, '')
  if not ok then
    stop('polytag: the metadata polytag-elision is "' .. value .. '", which ' .. program ..
         ' does not take (its words are above)')
  end
end

-- From the top down, so that a span or div is converted whole, before what it holds.
return {{Meta = meta},
        {traverse = 'topdown', Code = code_span, CodeBlock = code_block, Span = span, Div = div}}
