// The "&Ok" and "&Cancel" buttons of the value dialogs.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <utility>

// Adds the two buttons (object names "OkButton" and "CancelButton") that accept and reject
// dialog; the caller places them.
inline std::pair<QPushButton*, QPushButton*> AddOkCancel(QDialog& dialog) {
    auto* ok = new QPushButton(QStringLiteral("&Ok"), &dialog);
    ok->setObjectName(QStringLiteral("OkButton"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return {ok, cancel};
}
