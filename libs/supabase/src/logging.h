#pragma once

#include <QLoggingCategory>

// Lines carry the "[Supabase] " tag. Never log tokens, keys, codes, signatures or row contents.
Q_DECLARE_LOGGING_CATEGORY(lcSupabase)
