// TBlocksCommands: the Blocks menu: the average of the blocks of a box, the subtraction of their
// baselines and of a reference block, each giving a new box.
#pragma once

#include "app/commands/TCommandContext.h"
#include "app/commands/TCommandTable.h"

class TBlocksCommands {
public:
    explicit TBlocksCommands(const TCommandContext& context) : m_Context(context) {}
    // Each command with its test: the averages and the baseline need a box of blocks, Set
    // Reference a block in the current cell, Subtract Reference a marked reference too.
    void AddTo(TCommandTable& table);

    void Average(bool withDeviation);
    void SubtractBaseline();
    void SetReference();
    void SubtractReference();

private:
    bool HasBlocks() const;
    bool OnBlock() const;
    bool HasReference() const;
    // The results as a new box after the others, made current; status gets the new box's name
    // for its "%1".
    void AddResults(std::string_view mark, TBlockList results, const QString& status);
    QString TakingPartCount() const;

    TCommandContext m_Context;
};
