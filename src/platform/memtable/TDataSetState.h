#pragma once

// State of a memory table: closed, or open and browsing, editing or inserting a row.
enum class TDataSetState
{
    Inactive,
    Browse,
    Edit,
    Insert
};

// State of a row in the change log since the last load or commit.
enum class TUpdateStatus
{
    Unmodified,
    Modified,
    Inserted,
    Deleted
};
