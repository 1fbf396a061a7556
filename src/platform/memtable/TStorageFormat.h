#pragma once

// Dataset storage formats. Auto chooses by extension on save (".json" JSON, anything
// else binary) and by content on load ("ADBS" binary, "{" JSON).
enum class TStorageFormat
{
    Auto,
    Json,
    Binary
};
