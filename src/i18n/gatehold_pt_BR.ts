<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- SPDX-FileCopyrightText: 2026 The Gatehold authors -->
<!-- SPDX-License-Identifier: MIT -->
<TS version="2.1" language="pt_BR" sourcelanguage="en">
<context>
    <name>gatehold</name>
    <message>
        <source>Missing property TableName in %s</source>
        <comment>32000</comment>
        <translation>Propriedade TableName não informada em %s</translation>
    </message>
    <message>
        <source>Missing property Tabledir in %s</source>
        <comment>32001</comment>
        <translation>Propriedade Tabledir não informada em %s</translation>
    </message>
    <message>
        <source>Could not open table %s in %s</source>
        <comment>32002</comment>
        <translation>Não foi possível abrir a tabela %s em %s</translation>
    </message>
    <message>
        <source>Invalid password</source>
        <comment>32003</comment>
        <translation>Senha inválida</translation>
    </message>
    <message>
        <source>Invalid user name</source>
        <comment>32004</comment>
        <translation>Nome de usuário inválido</translation>
    </message>
    <message>
        <source>Password changed</source>
        <comment>32005</comment>
        <translation>Senha alterada</translation>
    </message>
    <message>
        <source>It was not possible to change password</source>
        <comment>32006</comment>
        <translation>Não foi possível alterar a senha</translation>
    </message>
    <message>
        <source>Password for conference differs of the first</source>
        <comment>32007</comment>
        <translation>A senha de confirmação é diferente da primeira</translation>
    </message>
    <message>
        <source>New user has been created</source>
        <comment>32008</comment>
        <translation>Novo usuário cadastrado</translation>
    </message>
    <message>
        <source>User already exists</source>
        <comment>32009</comment>
        <translation>Usuário já existe</translation>
    </message>
    <message>
        <source>Imposible to add new user</source>
        <comment>32010</comment>
        <translation>Não foi possível cadastrar o novo usuário</translation>
    </message>
    <message>
        <source>You want really eliminate user %s ?</source>
        <comment>32011</comment>
        <translation>Deseja realmente eliminar o usuário %s?</translation>
    </message>
    <message>
        <source>User was eliminated</source>
        <comment>32012</comment>
        <translation>Usuário eliminado</translation>
    </message>
    <message>
        <source>Confirm</source>
        <comment>32013</comment>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>Change Password</source>
        <comment>32014</comment>
        <translation>Mudar Senha</translation>
    </message>
    <message>
        <source>You want to cancel the change of password ?</source>
        <comment>32015</comment>
        <translation>Deseja cancelar a mudança de senha?</translation>
    </message>
    <message>
        <source>New User</source>
        <comment>32016</comment>
        <translation>Novo Usuário</translation>
    </message>
    <message>
        <source>Enter the new &amp;user name</source>
        <comment>32017</comment>
        <translation>Digite o nome do novo &amp;usuário</translation>
    </message>
    <message>
        <source>Enter the &amp;password</source>
        <comment>32018</comment>
        <translation>Digite a &amp;senha</translation>
    </message>
    <message>
        <source>Enter the &amp;password again</source>
        <comment>32019</comment>
        <translation>Digite a senha &amp;novamente</translation>
    </message>
    <message>
        <source>Enter the &amp;real name of the new user</source>
        <comment>32020</comment>
        <translation>Digite o nome &amp;real do novo usuário</translation>
    </message>
    <message>
        <source>Ok</source>
        <comment>32021</comment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>32022</comment>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Users Administration</source>
        <comment>32023</comment>
        <translation>Administração de Usuários</translation>
    </message>
    <message>
        <source>&amp;Index</source>
        <comment>32024</comment>
        <translation>Í&amp;ndice</translation>
    </message>
    <message>
        <source>User Name</source>
        <comment>32025</comment>
        <translation>Nome do Usuário</translation>
    </message>
    <message>
        <source>Real Name</source>
        <comment>32026</comment>
        <translation>Nome Real</translation>
    </message>
    <message>
        <source>Password (Encrypted)</source>
        <comment>32027</comment>
        <translation>Senha (Criptografada)</translation>
    </message>
    <message>
        <source>Code</source>
        <comment>32028</comment>
        <translation>Código</translation>
    </message>
    <message>
        <source>Access Level</source>
        <comment>32029</comment>
        <translation>Nível de Acesso</translation>
    </message>
    <message>
        <source>Users&apos; Data</source>
        <comment>32030</comment>
        <translation>Dados dos Usuários</translation>
    </message>
    <message>
        <source>Users&apos; List</source>
        <comment>32031</comment>
        <translation>Lista de Usuários</translation>
    </message>
    <message>
        <source>User Name</source>
        <comment>32032</comment>
        <translation>Nome do Usuário</translation>
    </message>
    <message>
        <source>Real Name</source>
        <comment>32033</comment>
        <translation>Nome Real</translation>
    </message>
    <message>
        <source>Password (Encrypted)</source>
        <comment>32034</comment>
        <translation>Senha (Criptografada)</translation>
    </message>
    <message>
        <source>New Password (Decrypted)</source>
        <comment>32035</comment>
        <translation>Nova Senha (Decriptografada)</translation>
    </message>
    <message>
        <source>Code</source>
        <comment>32036</comment>
        <translation>Código</translation>
    </message>
    <message>
        <source>Access Level</source>
        <comment>32037</comment>
        <translation>Nível de Acesso</translation>
    </message>
    <message>
        <source>Change Password</source>
        <comment>32038</comment>
        <translation>Mudar Senha</translation>
    </message>
    <message>
        <source>New User</source>
        <comment>32039</comment>
        <translation>Novo Usuário</translation>
    </message>
    <message>
        <source>Change Data</source>
        <comment>32040</comment>
        <translation>Mudar Dados</translation>
    </message>
    <message>
        <source>Change Access</source>
        <comment>32041</comment>
        <translation>Mudar Acesso</translation>
    </message>
    <message>
        <source>Delete User</source>
        <comment>32042</comment>
        <translation>Eliminar Usuário</translation>
    </message>
    <message>
        <source>Access Levels</source>
        <comment>32043</comment>
        <translation>Níveis de Acesso</translation>
    </message>
    <message>
        <source>Exit</source>
        <comment>32044</comment>
        <translation>Sair</translation>
    </message>
    <message>
        <source>Access to the system</source>
        <comment>32045</comment>
        <translation>Acesso ao Sistema</translation>
    </message>
    <message>
        <source>Enter your user &amp;name:</source>
        <comment>32046</comment>
        <translation>Digite seu nome de &amp;usuário:</translation>
    </message>
    <message>
        <source>Enter your &amp;password</source>
        <comment>32047</comment>
        <translation>Digite sua &amp;senha</translation>
    </message>
    <message>
        <source>Ok</source>
        <comment>32048</comment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>32049</comment>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Changing Password</source>
        <comment>32050</comment>
        <translation>Mudança de Senha</translation>
    </message>
    <message>
        <source>Enter your old &amp;password:</source>
        <comment>32051</comment>
        <translation>Digite sua senha &amp;antiga:</translation>
    </message>
    <message>
        <source>Enter your &amp;new password</source>
        <comment>32052</comment>
        <translation>Digite sua &amp;nova senha</translation>
    </message>
    <message>
        <source>Enter your new password &amp;again</source>
        <comment>32053</comment>
        <translation>&amp;Redigite sua nova senha</translation>
    </message>
    <message>
        <source>Ok</source>
        <comment>32054</comment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>32055</comment>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>by User Name</source>
        <comment>32056</comment>
        <translation>por Nome do Usuário</translation>
    </message>
    <message>
        <source>by Real Name</source>
        <comment>32057</comment>
        <translation>por Nome Real</translation>
    </message>
    <message>
        <source>by Access Level</source>
        <comment>32058</comment>
        <translation>por Nível de Acesso</translation>
    </message>
    <message>
        <source>Level</source>
        <comment>32059</comment>
        <translation>Nível</translation>
    </message>
    <message>
        <source>No Access</source>
        <comment>32060</comment>
        <translation>Sem Acesso</translation>
    </message>
    <message>
        <source>Too many failed logins for this user name: try again in %s minute(s)</source>
        <comment>32120</comment>
        <translation>Muitas tentativas de acesso sem sucesso com este nome de usuário: tente novamente em %s minuto(s)</translation>
    </message>
    <message>
        <source>First record</source>
        <comment>32140</comment>
        <translation>Primeiro registro</translation>
    </message>
    <message>
        <source>Prior record</source>
        <comment>32141</comment>
        <translation>Registro anterior</translation>
    </message>
    <message>
        <source>Next record</source>
        <comment>32142</comment>
        <translation>Próximo registro</translation>
    </message>
    <message>
        <source>Last record</source>
        <comment>32143</comment>
        <translation>Último registro</translation>
    </message>
    <message>
        <source>Show the typed password</source>
        <comment>32144</comment>
        <translation>Mostrar a senha digitada</translation>
    </message>
    <message>
        <source>%s (%s)</source>
        <comment>32145</comment>
        <translation>%s (%s)</translation>
    </message>
    <message>
        <source>Shortcut: %s</source>
        <comment>32146</comment>
        <translation>Atalho: %s</translation>
    </message>
    <message>
        <source>Warning</source>
        <comment>32147</comment>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>Error</source>
        <comment>32148</comment>
        <translation>Erro</translation>
    </message>
    <message>
        <source>Information</source>
        <comment>32149</comment>
        <translation>Informação</translation>
    </message>
    <message>
        <source>Confirm</source>
        <comment>32150</comment>
        <translation>Confirmação</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <comment>32151</comment>
        <translation>&amp;Sim</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <comment>32152</comment>
        <translation>&amp;Não</translation>
    </message>
    <message>
        <source>OK</source>
        <comment>32153</comment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>32154</comment>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Another record already has this value</source>
        <comment>32160</comment>
        <translation>Outro registro já tem este valor</translation>
    </message>
    <message>
        <source>The record breaks a rule of the table</source>
        <comment>32161</comment>
        <translation>O registro viola uma regra da tabela</translation>
    </message>
    <message>
        <source>The record was deleted by another user</source>
        <comment>32162</comment>
        <translation>O registro foi eliminado por outro usuário</translation>
    </message>
    <message>
        <source>The record was changed by another user since it was read</source>
        <comment>32163</comment>
        <translation>O registro foi alterado por outro usuário depois de lido</translation>
    </message>
    <message>
        <source>The table was not found</source>
        <comment>32164</comment>
        <translation>A tabela não foi encontrada</translation>
    </message>
    <message>
        <source>The table already exists</source>
        <comment>32165</comment>
        <translation>A tabela já existe</translation>
    </message>
    <message>
        <source>The table&apos;s password is missing or wrong</source>
        <comment>32166</comment>
        <translation>A senha da tabela está ausente ou errada</translation>
    </message>
    <message>
        <source>The table is in use by another user: try again in a moment</source>
        <comment>32167</comment>
        <translation>A tabela está em uso por outro usuário: tente novamente em instantes</translation>
    </message>
    <message>
        <source>The file is not a table, or it is damaged</source>
        <comment>32168</comment>
        <translation>O arquivo não é uma tabela, ou está danificado</translation>
    </message>
    <message>
        <source>An interrupted write must first be undone by a program that may write the table</source>
        <comment>32169</comment>
        <translation>Uma gravação interrompida deve antes ser desfeita por um programa que possa gravar a tabela</translation>
    </message>
    <message>
        <source>The table lacks a field that it needs</source>
        <comment>32170</comment>
        <translation>A tabela não tem um campo de que precisa</translation>
    </message>
    <message>
        <source>The table cannot be read or written</source>
        <comment>32171</comment>
        <translation>Não é possível ler ou gravar a tabela</translation>
    </message>
    <message>
        <source>The server refused the user name or the password</source>
        <comment>32172</comment>
        <translation>O servidor recusou o nome de usuário ou a senha</translation>
    </message>
    <message>
        <source>You are not allowed to make this change</source>
        <comment>32173</comment>
        <translation>Você não tem permissão para fazer esta alteração</translation>
    </message>
    <message>
        <source>At least one person at level 0 who can log in must remain</source>
        <comment>32174</comment>
        <translation>Deve restar ao menos uma pessoa no nível 0 que possa acessar o sistema</translation>
    </message>
    <message>
        <source>This kind of table cannot do that</source>
        <comment>32175</comment>
        <translation>Este tipo de tabela não permite isso</translation>
    </message>
    <message>
        <source>%s is the last user at level 0: without him nobody could administer the users</source>
        <comment>32180</comment>
        <translation>%s é o último usuário no nível 0: sem ele ninguém poderia administrar os usuários</translation>
    </message>
    <message>
        <source>The keys of this window</source>
        <comment>32190</comment>
        <translation>As teclas desta janela</translation>
    </message>
    <message>
        <source>to the next field; on a button, presses it</source>
        <comment>32191</comment>
        <translation>para o próximo campo; num botão, pressiona-o</translation>
    </message>
    <message>
        <source>to the next field</source>
        <comment>32192</comment>
        <translation>para o próximo campo</translation>
    </message>
    <message>
        <source>to the previous field</source>
        <comment>32193</comment>
        <translation>para o campo anterior</translation>
    </message>
    <message>
        <source>cancels and closes the window</source>
        <comment>32194</comment>
        <translation>cancela e fecha a janela</translation>
    </message>
    <message>
        <source>shows this list of keys</source>
        <comment>32195</comment>
        <translation>mostra esta lista de teclas</translation>
    </message>
    <message>
        <source>turns to the other page</source>
        <comment>32196</comment>
        <translation>muda para a outra página</translation>
    </message>
    <message>
        <source>saves the row being edited</source>
        <comment>32197</comment>
        <translation>salva a linha em edição</translation>
    </message>
    <message>
        <source>saves the row being edited and closes the window</source>
        <comment>32198</comment>
        <translation>salva a linha em edição e fecha a janela</translation>
    </message>
    <message>
        <source>Keys</source>
        <comment>32199</comment>
        <translation>Teclas</translation>
    </message>
    <message>
        <source>The server refused the connection, for the reason below</source>
        <comment>32220</comment>
        <translation>O servidor recusou a conexão, pelo motivo indicado abaixo</translation>
    </message>
    <message>
        <source>The password must have at least %s characters</source>
        <comment>32250</comment>
        <translation>A senha deve ter pelo menos %s caracteres</translation>
    </message>
    <message>
        <source>The password may have at most %s characters</source>
        <comment>32251</comment>
        <translation>A senha pode ter no máximo %s caracteres</translation>
    </message>
    <message>
        <source>The password is little more than the user name or the real name: choose one that those who know the person cannot guess</source>
        <comment>32252</comment>
        <translation>A senha é pouco mais que o nome de usuário ou o nome real: escolha uma que quem conhece a pessoa não consiga adivinhar</translation>
    </message>
    <message>
        <source>The password is in a list of common passwords, which are tried first: choose another one (a few unrelated words, for example)</source>
        <comment>32253</comment>
        <translation>A senha está em uma lista de senhas comuns, que são tentadas primeiro: escolha outra (algumas palavras sem relação entre si, por exemplo)</translation>
    </message>
    <message>
        <source>The password is too simple (a sequence, a pattern or too few different characters)</source>
        <comment>32254</comment>
        <translation>A senha é simples demais (uma sequência, um padrão ou poucos caracteres diferentes)</translation>
    </message>
    <message>
        <source>The list of common passwords cannot be read, so no new password can be checked: tell your administrator</source>
        <comment>32255</comment>
        <translation>Não é possível ler a lista de senhas comuns, então nenhuma senha nova pode ser verificada: avise o seu administrador</translation>
    </message>
    <message>
        <source>Your password was given to you by someone else: choose a new one of your own before you go on</source>
        <comment>32256</comment>
        <translation>Sua senha foi dada por outra pessoa: escolha uma nova, só sua, antes de continuar</translation>
    </message>
    <message>
        <source>The new password must differ from the one you were given</source>
        <comment>32257</comment>
        <translation>A nova senha deve ser diferente da que você recebeu</translation>
    </message>
    <message>
        <source>&amp;Temporary</source>
        <comment>32258</comment>
        <translation>&amp;Temporária</translation>
    </message>
    <message>
        <source>Your password has expired: choose a new one before you go on</source>
        <comment>32259</comment>
        <translation>Sua senha expirou: escolha uma nova antes de continuar</translation>
    </message>
    <message>
        <source>Days left before your password expires: %s. Change it now?</source>
        <comment>32260</comment>
        <translation>Dias até sua senha expirar: %s. Alterar agora?</translation>
    </message>
    <message>
        <source>&amp;Change now</source>
        <comment>32261</comment>
        <translation>&amp;Alterar agora</translation>
    </message>
    <message>
        <source>&amp;Later</source>
        <comment>32262</comment>
        <translation>&amp;Depois</translation>
    </message>
    <message>
        <source>The new password must differ from the current one</source>
        <comment>32263</comment>
        <translation>A nova senha deve ser diferente da atual</translation>
    </message>
    <message>
        <source>You could not be signed on with your Kerberos ticket: %s</source>
        <comment>32270</comment>
        <translation>Não foi possível entrar com o seu tíquete Kerberos: %s</translation>
    </message>
    <message>
        <source>Your password is the one your office&apos;s directory keeps: change it where you change the password you log in to your computer with</source>
        <comment>32271</comment>
        <translation>Sua senha é a que o diretório do seu escritório guarda: altere-a onde você altera a senha com que entra no seu computador</translation>
    </message>
    <message>
        <source>This person&apos;s password is the one the office&apos;s directory keeps: it is changed there</source>
        <comment>32272</comment>
        <translation>A senha desta pessoa é a que o diretório do escritório guarda: ela é alterada lá</translation>
    </message>
</context>
</TS>
