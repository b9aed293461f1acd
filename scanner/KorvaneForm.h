#pragma once

class QWidget;

// The About window that both programs show, built at its design place.
QWidget* CreateKorvaneForm();
