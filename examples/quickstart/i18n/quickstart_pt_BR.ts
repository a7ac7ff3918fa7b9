<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- SPDX-FileCopyrightText: 2026 The Gatehold authors -->
<!-- SPDX-License-Identifier: MIT -->
<TS version="2.1" language="pt_BR" sourcelanguage="en">
<context>
    <name>Quickstart</name>
    <message>
        <source>Done.</source>
        <translation>Feito.</translation>
    </message>
    <message>
        <source>No one is logged in any more.</source>
        <translation>Ninguém está mais conectado.</translation>
    </message>
    <message>
        <source>Logged in as %1, access level %2.</source>
        <translation>Conectado como %1, nível de acesso %2.</translation>
    </message>
    <message>
        <source>&amp;Work</source>
        <translation>&amp;Trabalho</translation>
    </message>
    <message>
        <source>Daily &amp;report</source>
        <translation>&amp;Relatório diário</translation>
    </message>
    <message>
        <source>&amp;Close the month</source>
        <translation>&amp;Fechar o mês</translation>
    </message>
    <message>
        <source>&amp;User</source>
        <translation>&amp;Usuário</translation>
    </message>
    <message>
        <source>Change my &amp;password...</source>
        <translation>Mudar minha &amp;senha...</translation>
    </message>
    <message>
        <source>&amp;Users...</source>
        <translation>&amp;Usuários...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>Sai&amp;r</translation>
    </message>
</context>
</TS>
