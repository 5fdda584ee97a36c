#pragma once

#include <QMetaType>

// Video definitions the student can choose, used as button ids.
enum Definition_Type {
    Definition_High = 0,     // "高清"
    Definition_Standard = 1, // "标清"
    Definition_Fast = 2      // "极速"
};

Q_DECLARE_METATYPE(Definition_Type)
