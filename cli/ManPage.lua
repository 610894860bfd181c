-- Gives docs/command.md the shape of a manual page for pandoc's man writer:
-- its first heading names the page (the title comes from the command line),
-- its second-level headings are the page's sections, and each two-column
-- table becomes a list of terms, as manual pages set options.
function Header(heading)
    if heading.level == 1 then
        return {}
    end
    heading.level = heading.level - 1
    return heading
end

function Table(tableBlock)
    if #tableBlock.colspecs ~= 2 then
        return nil
    end
    local items = {}
    for _, body in ipairs(tableBlock.bodies) do
        for _, row in ipairs(body.body) do
            local term = pandoc.utils.blocks_to_inlines(row.cells[1].contents)
            table.insert(items, {term, {row.cells[2].contents}})
        end
    end
    return pandoc.DefinitionList(items)
end
