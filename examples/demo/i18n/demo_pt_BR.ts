<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- SPDX-FileCopyrightText: 2026 The Gatehold authors -->
<!-- SPDX-License-Identifier: MIT -->
<TS version="2.1" language="pt_BR" sourcelanguage="en">
<context>
    <name>DemoWindow</name>
    <message>
        <source>Payroll</source>
        <translation>Folha de pagamento</translation>
    </message>
    <message>
        <source>Reports</source>
        <translation>Relatórios</translation>
    </message>
    <message>
        <source>Notice board</source>
        <translation>Quadro de avisos</translation>
    </message>
    <message>
        <source>Users Administration</source>
        <translation>Administração de Usuários</translation>
    </message>
    <message>
        <source>%1 (level %2)</source>
        <translation>%1 (nível %2)</translation>
    </message>
    <message>
        <source>Gatehold demo</source>
        <translation>Demonstração do Gatehold</translation>
    </message>
    <message>
        <source>Functions, each open to one access level and stronger ones</source>
        <translation>Funções, cada uma aberta a um nível de acesso e aos mais fortes</translation>
    </message>
    <message>
        <source>Change my password</source>
        <translation>Mudar minha senha</translation>
    </message>
    <message>
        <source>Log in as someone else</source>
        <translation>Entrar como outra pessoa</translation>
    </message>
    <message>
        <source>Log in as someone else: no one logged in.</source>
        <translation>Entrar como outra pessoa: ninguém entrou.</translation>
    </message>
    <message>
        <source>Log in as someone else: no one new logged in (cancelled, or three tries failed); %1 is still logged in.</source>
        <translation>Entrar como outra pessoa: ninguém novo entrou (cancelado, ou três tentativas falharam); %1 continua conectado.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Sair</translation>
    </message>
    <message>
        <source>Logged in: &lt;b&gt;%1&lt;/b&gt; (%2), user %3, access level %4</source>
        <translation>Conectado: &lt;b&gt;%1&lt;/b&gt; (%2), usuário %3, nível de acesso %4</translation>
    </message>
    <message>
        <source>%1: refused; it needs level %2 or stronger.</source>
        <translation>%1: recusado; precisa do nível %2 ou mais forte.</translation>
    </message>
    <message>
        <source>%1: allowed.</source>
        <translation>%1: permitido.</translation>
    </message>
    <message>
        <source>Access Levels</source>
        <translation>Níveis de Acesso</translation>
    </message>
    <message>
        <source>Which of the demo's functions each access level may use</source>
        <translation>Quais funções da demonstração cada nível de acesso pode usar</translation>
    </message>
    <message>
        <source>Level 10 (weakest)</source>
        <translation>Nível 10 (o mais fraco)</translation>
    </message>
    <message>
        <source>Level %1</source>
        <translation>Nível %1</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>sim</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fechar</translation>
    </message>
</context>
</TS>
